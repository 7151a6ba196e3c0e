// The project download: files served over TLS from 127.0.0.1 by
// "openssl s_server -HTTP" with a certificate made here and trusted through
// the download box's test hook. No other address is contacted.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "app/zelurl.h"
#include "content/packages/zelzlib.h"
#include "content/projects/project_internal.h"
#include "content/projects/projectstate_testing.h"
#include "tests/app/preferences_testing.h"
#include "tests/content/projects/projects_testing.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// What the default projects folder holds.
std::vector<std::string> unpacked() {
  char text[MAX_PATH_CHARS] = "";
  std::vector<std::string> out;
  // A path that cannot be resolved gives an empty list, the same result as a missing or empty
  // folder.
  if (path_toabsoluteplatformpath(project_get_defaultpath(nullptr), "", text, 0) != 0) return out;
  if (fs::is_directory(text))
    for (const auto &e : fs::directory_iterator(text)) out.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before they are compared
  // with a list.
  std::sort(out.begin(), out.end());
  return out;
}

// Runs a download from end to end. SetUp packs a small project, stores it behind a ready-made HTTP
// answer and starts a local TLS server for it. A case then calls zel_openurl and runs the main
// queue until record is called, which hands the response to zel_urlcompletion_project for
// unpacking. The results are read from the default projects folder, the console and the temporary
// folder.
class Download : public zel::test::PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    settingsPath();
    // The downloaded project unpacks into the default projects folder of
    // the user folder, which is looked up, never made.
    const char *home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    fs::create_directories(std::string(home) + "/Documents/Zel");
    // Has to follow the creation of the folder, so that the next lookup can find it.
    zel::projects::resetDefaultFoldersForTests();
    // makeArchive creates an object of this class, so it must be registered first.
    zel::zlib::registerClass();
    const std::string archive = makeArchive();
    ASSERT_FALSE(archive.empty());
    const std::string key = tmp.file("key.pem"), cert = tmp.file("cert.pem");
    // The address is also given as subjectAltName, because a client that connects by IP address
    // checks it there. With -nodes the key has no passphrase, so the server starts without asking
    // for one.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
    // Served whole as the answer ("-HTTP"): "-WWW" answers 200 even for a
    // missing file.
    ASSERT_TRUE(tmp.write("project.zelzip", "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(archive.size()) +
                                                "\r\n\r\n" + archive));
    // The archive without the HTTP header, for comparison with the file that the download writes.
    served = archive;
    ASSERT_TRUE(tmp.write("missing.zelzip", "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"));
    zelurl_settrustedcertificate(cert.c_str());
    startServer(key, cert);
  }
  void TearDown() override {
    // The value is -1 until a server runs, and kill(-1) would signal every process this user may
    // signal. The waitpid afterwards collects the ended child.
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    zelurl_settrustedcertificate(nullptr);
    // A file left here would make the case with the untrusted certificate find a download that
    // never took place.
    fs::remove(fs::path(tempFolder()) / "project.zelzip");
    zel::test::closeOpenProjects();
    zel::projects::resetDefaultFoldersForTests();
    PrefsTest::TearDown();
  }
  void startServer(const std::string &key, const std::string &cert) {
    std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 20 && server <= 0; ++attempt) {
      // The remainder is 0 to 29999, so the port lies between 20000 and 49999. If it is taken, the
      // next of up to 20 attempts picks another.
      port = 20000 + (int)(pick() % 30000);
      pid_t child = fork();
      if (child == 0) {
        // With "-HTTP" the server looks up files relative to its working directory. The child
        // leaves through _exit, so that it does not run the parent's exit handlers or flush its
        // buffers a second time.
        if (chdir(tmp.path().c_str()) != 0) _exit(127);
        const std::string accept = "127.0.0.1:" + std::to_string(port);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execlp("openssl", "openssl", "s_server", "-quiet", "-HTTP", "-accept", accept.c_str(), "-key", key.c_str(),
               "-cert", cert.c_str(), (char *)nullptr);
        _exit(127);
      }
      // Ready once it accepts connections; gone when the port was taken.
      for (int wait = 0; wait < 50; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // With WNOHANG this returns 0 while the child runs and its pid once it has ended, for
        // instance because it could not bind the port.
        if (waitpid(child, nullptr, WNOHANG) == child) break;
        // The /dev/tcp path is a feature of bash, not a real file, so the probe is run by bash
        // explicitly.
        const std::string probe = "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(port) + " 2>/dev/null";
        if (std::system(("bash -c '" + probe + "'").c_str()) == 0) {
          server = child;
          break;
        }
      }
    }
    ASSERT_GT(server, 0) << "no TLS server could be started";
  }
  std::string tempFolder() {
    char text[MAX_PATH_CHARS] = {};
    path_toabsoluteplatformpath(path_tempfolder(), "", text, 0);
    return text;
  }
  std::string url(const std::string &file) { return "https://127.0.0.1:" + std::to_string(port) + "/" + file; }
  // Runs the main queue until the completion has come back.
  void waitForCompletion() {
    // Waits at most 200 times 25 ms, about 5 seconds. A lost completion then fails the caller's
    // check of done instead of hanging the run.
    for (int i = 0; i < 200 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      sched_dequeue();
    }
  }
  static void record(t_object *x, t_dictionary *response, t_symbol *filename) {
    // Set before the unpacking, yet the waiting loop sees it only afterwards, since both happen
    // inside one sched_dequeue call.
    done = true;
    zel_urlcompletion_project(x, response, filename);
  }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const auto &l : console.lines()) out.push_back(l.text);
    return out;
  }
  // A real archive of a project "Fetched", as the archiving writes it.
  std::string makeArchive() {
    fs::create_directories(tmp.file("src/Fetched"));
    std::ofstream(tmp.file("src/Fetched/Fetched.zelproj")) << "{\"name\": \"Fetched\"}";
    auto *zip = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zelzlib")));
    if (!zip) return std::string();
    const std::string file = tmp.file("fetched.zip");
    void *r = object_method(zip, gensym("zelzip"), const_cast<char *>(tmp.file("src/Fetched").c_str()),
                            const_cast<char *>(file.c_str()));
    // Freed before the result is examined, so both outcomes release it. A non-null result means
    // failure and gives an empty string, at which SetUp stops.
    object_free(zip);
    if (r) return std::string();
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string served;
  zel::test::TempFolder tmp;
  zel::test::TestConsole console;
  pid_t server = -1;
  int port = 0;
  // Static because the completion is a plain function without access to the fixture. Each case
  // that waits has to clear it first.
  static bool done;
};
bool Download::done = false;

TEST_F(Download, AnAnswerOf200UnpacksTheArchive) {
  done = false;
  // A result of 0 only means that the download was started; its outcome arrives through the
  // completion.
  ASSERT_EQ(zel_openurl(url("project.zelzip").c_str(), "project.zelzip", record), 0) << ::testing::PrintToString(errors());
  waitForCompletion();
  ASSERT_TRUE(done);
  EXPECT_EQ(unpacked(), std::vector<std::string>{"Fetched"}) << ::testing::PrintToString(errors());
  char text[MAX_PATH_CHARS] = "";
  path_toabsoluteplatformpath(project_get_defaultpath(nullptr), "Fetched/Fetched.zelproj", text, 0);
  EXPECT_TRUE(fs::exists(text));
  EXPECT_EQ(zel::test::openProjectNames(), std::vector<std::string>{"Fetched"}) << "loaded, as openzelzip is on";
  std::ifstream fetched(fs::path(tempFolder()) / "project.zelzip", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(fetched)), std::istreambuf_iterator<char>());
  // Compares every byte, so a header left in the file or a shortened body would show.
  EXPECT_EQ(bytes, served);
}

TEST_F(Download, AnAnswerOf404UnpacksNothing) {
  done = false;
  // The start succeeds here as well, because the 404 is known only once the server has answered.
  ASSERT_EQ(zel_openurl(url("missing.zelzip").c_str(), "project.zelzip", record), 0);
  waitForCompletion();
  ASSERT_TRUE(done);
  EXPECT_TRUE(unpacked().empty());
  auto lines = errors();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "url: status reponse 404"), lines.end())
      << ::testing::PrintToString(lines);
}

TEST_F(Download, PlainHttpIsRefusedWithItsReason) {
  done = false;
  ASSERT_EQ(zel_openurl(("http://127.0.0.1:" + std::to_string(port) + "/project.zelzip").c_str(), "project.zelzip",
                        record),
            0);
  waitForCompletion();
  ASSERT_TRUE(done);
  EXPECT_TRUE(unpacked().empty());
  bool said = false;
  for (const auto &l : errors()) said = said || l.find("only https") != std::string::npos;
  EXPECT_TRUE(said) << ::testing::PrintToString(errors());
}

TEST_F(Download, AnUntrustedCertificateFetchesNothing) {
  // Takes back the certificate set up by the fixture. Server and address stay the same, so the
  // failed verification is the only difference from the successful case.
  zelurl_settrustedcertificate(nullptr);
  done = false;
  ASSERT_EQ(zel_openurl(url("project.zelzip").c_str(), "project.zelzip", record), 0) << ::testing::PrintToString(errors());
  waitForCompletion();
  ASSERT_TRUE(done);
  EXPECT_TRUE(unpacked().empty());
  EXPECT_FALSE(fs::exists(fs::path(tempFolder()) / "project.zelzip"));
}

TEST_F(Download, NamesThatLeaveTheTemporaryFolderAreRefused) {
  // These are refused at the call itself with -1, so there is no completion to wait for. The list
  // covers a parent folder, a subfolder, both dot names and an empty name.
  for (const char *name : {"../escape.zelzip", "a/b.zelzip", ".", "..", ""})
    EXPECT_EQ(zel_openurl(url("project.zelzip").c_str(), name, record), -1) << name;
}

TEST(DownloadCompletion, AResponseWithoutStatusOrBodyDoesNothing) {
  zel::test::TestConsole console;
  t_dictionary *noStatus = dictionary_new();
  dictionary_appendsym(noStatus, gensym("body"), gensym("x"));
  t_dictionary *noBody = dictionary_new();
  dictionary_appendlong(noBody, gensym("status"), 404);
  // Each dictionary lacks one of the two entries. The one with status 404 must not print its
  // status line either, since it has no body.
  for (t_dictionary *d : {noStatus, noBody}) zel_urlcompletion_project(nullptr, d, gensym("project.zelzip"));
  EXPECT_TRUE(unpacked().empty());
  EXPECT_TRUE(console.lines().empty());
  object_free(noStatus);
  object_free(noBody);
}

}  // namespace
