// seq files: the text form and standard MIDI files read and written by
// name and through the dialogs, damaged and oversized files refused with
// the old sequence kept, work sent from another thread run on the main
// thread, and "dump".

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "tests/objects/message/seq/seq_testing.h"

namespace zel::test {
namespace {

// Packed by hand with the first letter in the highest byte, since the value of a four-letter
// character literal is left to the compiler.
constexpr t_fourcc kMidi = ('M' << 24) | ('i' << 16) | ('d' << 8) | 'i';

class SeqFiles : public SeqTest {
 protected:
  // The console lines of "print".
  std::vector<std::string> print(t_object *x) {
    // Reading the console also empties it. Lines still waiting are therefore lost in print, and a
    // test that wants them has to read them before calling it.
    consoleTexts();
    send(x, "print");
    return consoleTexts();
  }
  // Whole lines are compared, whatever their position; for tests that do not fix the rest of the
  // console output.
  bool contains(const std::vector<std::string> &lines, const std::string &line) {
    for (const std::string &l : lines)
      if (l == line) return true;
    return false;
  }
};

// Each event prints as its time in milliseconds and its bytes: note 60 on at 0, off at 500. Tests
// that refuse a file compare with this to show that the earlier sequence survived.
const std::vector<std::string> kTwoEvents = {"midiseq:", "(0) 144 60 100", "(500) 128 60 0"};

TEST_F(SeqFiles, TextFileReadsOneEventPerMessage) {
  copyFixture("seq.txt");
  t_object *x = makeSeq("seq");
  send(x, "read seq.txt");
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"reading seq.txt"});
  EXPECT_EQ(print(x), kTwoEvents);
}

TEST_F(SeqFiles, TextFileEdges) {
  // Four ways for a text to end. An event without its closing semicolon is kept but reported as
  // truncated. A word in place of the time ends reading silently, and the valid event after it is
  // not read. A byte of 1.5 is reported and its event dropped. An empty text is no error and
  // leaves no sequence.
  struct Case {
    const char *text;
    std::vector<std::string> console, printed;
  };
  const Case cases[] = {
      {"0 144 60 100;\n500 128 60 0\n",
       {"reading events.txt", "bad MIDI file (truncated)"},
       {"midiseq:", "(0) 144 60 100", "(500) 128 60 0"}},
      {"0 144 60 100;\nlater 128 60 0;\n500 128 60 0;\n", {"reading events.txt"}, {"midiseq:", "(0) 144 60 100"}},
      {"0 144 60 100;\n10 144 61 1.5;\n", {"reading events.txt", "bad MIDI file (truncated)"},
       {"midiseq:", "(0) 144 60 100"}},
      {"", {"reading events.txt"}, {"no sequence"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(folder.write("events.txt", c.text));
    t_object *x = makeSeq("seq");
    // Clears whatever making the object printed, so the next check sees the lines of the read
    // alone.
    consoleTexts();
    send(x, "read events.txt");
    EXPECT_EQ(consoleTexts(), c.console);
    EXPECT_EQ(print(x), c.printed);
  }
}

TEST_F(SeqFiles, TruncatedFixtureKeepsWhatWasRead) {
  copyFixture("truncated.txt");
  t_object *x = makeSeq("seq", "truncated.txt");
  ASSERT_NE(x, nullptr);
  // Looks for this one line among the others and leaves the rest of the output open. The events
  // read before the break are kept, unlike with a damaged MIDI file.
  EXPECT_TRUE(contains(consoleTexts(), "bad MIDI file (truncated)"));
  EXPECT_EQ(print(x), kTwoEvents);
}

TEST_F(SeqFiles, MissingFileCannotBeLocated) {
  t_object *x = makeSeq("seq", "nothere.mid");
  // A file that cannot be found does not stop the object from being made; it just starts without a
  // sequence.
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"could not locate nothere.mid"});
  send(x, "read nothere.txt");
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"could not locate nothere.txt"});
}

TEST_F(SeqFiles, DamagedMidiFileKeepsTheOldSequence) {
  copyFixture("seq.txt");
  copyFixture("damaged.mid");
  t_object *x = makeSeq("seq", "seq.txt");
  consoleTexts();
  // The file is found but cannot be parsed. The old sequence may be given up once the new one has
  // been read in full, so replacing it while parsing would break this.
  send(x, "read damaged.mid");
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"damaged.mid: can't open"});
  EXPECT_EQ(print(x), kTwoEvents);
}

TEST_F(SeqFiles, OversizedMidiFileIsRefusedWhole) {
  copyFixture("seq.txt");
  ASSERT_TRUE(folder.write("big.mid", "MThd"));
  // truncate lengthens the four-byte file to 17 MiB, filling it with zeros, so the test need not
  // write that much data. The leading MThd makes it start like a MIDI file.
  ASSERT_EQ(truncate(folder.file("big.mid").c_str(), (off_t)(17 << 20)), 0);
  t_object *x = makeSeq("seq", "seq.txt");
  consoleTexts();
  send(x, "read big.mid");
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"big.mid: can't open"});
  EXPECT_EQ(print(x), kTwoEvents);
}

TEST_F(SeqFiles, MidiFileTempo) {
  copyFixture("tempo.mid");
  copyFixture("notempo.mid");
  t_object *x = makeSeq("seq");
  // A tempo event of 500000 us: 120, and the playback tempo follows.
  send(x, "tempo 60");
  // The tempo was set to 60 beforehand, so the 120 read below must come from the file: 60000000 /
  // 500000 = 120 beats per minute.
  send(x, "read tempo.mid");
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sequencetempo")), 120.0);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("tempo")), 120.0);
  EXPECT_EQ(print(x)[2], "(0) 144 60 100");
  // No tempo event, with override on: the playback tempo stays and sets the
  // speed against 120.
  send(x, "tempo 60");
  send(x, "overridetempo 1");
  send(x, "read notempo.mid");
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sequencetempo")), 120.0);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("tempo")), 60.0);
  listen(x);
  send(x, "bang");
  runTo(5000);
  // Fatal, because the lines below index the fourth entry.
  ASSERT_GE(heard().size(), 4u);
  EXPECT_EQ(heard()[3].text, "0 int 128");
  // Each byte is heard as a message of its own, so entry 3 is the status byte of the note-off
  // after the three bytes of the note-on. Playing at 60 against 120 takes twice as long: 500 ms
  // becomes 1000 ms.
  EXPECT_NEAR(heard()[3].time, 1000, 1e-6);
}

TEST_F(SeqFiles, WritesTheTextFormWithoutMetaEvents) {
  copyFixture("tempo.mid");
  t_object *x = makeSeq("seq", "tempo.mid");
  consoleTexts();
  send(x, "write out.txt");
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"writing: out.txt"});
  const std::string text = folder.read("out.txt");
  // 255 is the status byte of a meta event. Searching the plain text works because none of the
  // times and bytes expected below contain those digits.
  EXPECT_EQ(text.find("255"), std::string::npos) << text;
  // Reading the text back into a second object checks that the notes and their times survived the
  // round trip.
  t_object *y = makeSeq("seq", "out.txt");
  EXPECT_EQ(print(y), (std::vector<std::string>{"midiseq:", "(0) 144 60 100", "(500) 128 60 64",
                                                "(1500) 144 62 100", "(2500) 128 62 64"}));
}

TEST_F(SeqFiles, WritesMidiFilesNamedWithTheirSuffix) {
  copyFixture("seq.txt");
  t_object *x = makeSeq("seq", "seq.txt");
  // A name without a suffix gets .mid, while .midi is accepted as it stands. The trailing 1 asks
  // for a type 1 file.
  send(x, "write song");
  send(x, "write typeone.midi 1");
  drain();
  ASSERT_TRUE(folder.exists("song.mid"));
  ASSERT_TRUE(folder.exists("typeone.midi"));
  EXPECT_FALSE(folder.exists("typeone.midi.mid"));
  // The header's format word: the flag reaches the file object.
  EXPECT_EQ(folder.read("song.mid").substr(0, 4), "MThd");
  // A MIDI header is four letters, a four-byte length and then the format as two bytes, high byte
  // first, so index 9 holds the low byte of the format.
  EXPECT_EQ(folder.read("song.mid")[9], 0);
  EXPECT_EQ(folder.read("typeone.midi")[9], 1);
  t_object *y = makeSeq("seq", "song.mid");
  std::vector<std::string> events = kTwoEvents;
  events.push_back("(500) -> meta event");  // the file's end of track
  EXPECT_EQ(print(y), events);
}

TEST_F(SeqFiles, AnEmptySequenceCannotBeWrittenAsMidi) {
  t_object *x = makeSeq("seq");
  // The refusal names empty.mid, so the suffix is added before the attempt to write.
  send(x, "write empty");
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"empty.mid: can't create"});
}

TEST_F(SeqFiles, DialogsChooseTheFile) {
  copyFixture("seq.txt");
  t_object *x = makeSeq("seq");
  send(x, "read");  // cancelled
  EXPECT_EQ(dialogs.opened, 1);
  EXPECT_EQ(print(x), std::vector<std::string>{"no sequence"});
  dialogs.cancel = false;
  dialogs.name = "seq.txt";
  dialogs.path = folderId;
  send(x, "read");
  EXPECT_EQ(print(x), kTwoEvents);
  // Saving proposes "Untitled.mid" with MIDI selected; the chosen type
  // decides the form.
  dialogs.name = "chosen";
  dialogs.type = kMidi;
  send(x, "write");
  EXPECT_EQ(dialogs.proposed, "Untitled.mid");
  EXPECT_EQ(dialogs.selected, kMidi);
  // The dialog's type, not the typed name, leads to the MIDI form here, and chosen gets the suffix
  // .mid.
  EXPECT_TRUE(folder.exists("chosen.mid"));
  dialogs.cancel = true;
  send(x, "write");
  // The console was last emptied by the print above, so neither the MIDI write nor the cancelled
  // one may have printed a line.
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{});
}

TEST_F(SeqFiles, FileWorkFromAnotherThreadRunsOnTheMainThread) {
  copyFixture("seq.txt");
  t_object *x = makeSeq("seq");
  // Joining before the checks makes the order certain: the message has been delivered, yet nothing
  // may be read until drain runs the queued work. The atoms die with the thread's function, so
  // that work needs its own copy of the arguments.
  std::thread([&] {
    std::vector<t_atom> a = atomsOf("seq.txt");
    typedmess(x, gensym("read"), 1, a.data());
  }).join();
  EXPECT_EQ(print(x), std::vector<std::string>{"no sequence"}) << "not read on the timer thread";
  drain();
  EXPECT_EQ(print(x), kTwoEvents);
  std::thread([&] {
    std::vector<t_atom> a = atomsOf("later.txt");
    typedmess(x, gensym("write"), 1, a.data());
  }).join();
  // Writing follows the same path as reading: no file until drain has run.
  EXPECT_FALSE(folder.exists("later.txt"));
  drain();
  EXPECT_TRUE(folder.exists("later.txt"));
}

TEST_F(SeqFiles, DumpShowsTheBytesInATextEditor) {
  const std::string path = copyFixture("notempo.mid");
  const std::string bytes = folder.read("notempo.mid");
  std::string expected;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The cast keeps bytes above 127 from printing as negative numbers. Every number is followed
    // by a space, and every eighth also by a line break, even when it is the last byte.
    expected += std::to_string((unsigned char)bytes[i]) + " ";
    if ((i + 1) % 8 == 0) expected += "\n";
  }
  t_object *x = makeSeq("seq");
  dialogs.cancel = false;
  dialogs.name = "notempo.mid";
  dialogs.path = folderId;
  send(x, "dump");
  ASSERT_EQ(editorTexts().size(), 1u);
  EXPECT_EQ(editorTexts()[0], "utf-8:" + expected);
  // A file that cannot be opened names the object's file.
  copyFixture("seq.txt");
  t_object *y = makeSeq("seq", "seq.txt");
  consoleTexts();
  // The dialog now returns a file that does not exist. The proposed name and the error both use
  // seq.txt, the file the object was made with, and no second editor opens.
  dialogs.name = "gone.mid";
  send(y, "dump");
  EXPECT_EQ(dialogs.proposed, "seq.txt");
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"seq.txt: can't open"});
  EXPECT_EQ(editorTexts().size(), 1u);
}

TEST_F(SeqFiles, DumpRefusesAFileAboveTheLimit) {
  ASSERT_TRUE(folder.write("big.mid", "MThd"));
  ASSERT_EQ(truncate(folder.file("big.mid").c_str(), (off_t)(17 << 20)), 0);
  t_object *x = makeSeq("seq");
  dialogs.cancel = false;
  dialogs.name = "big.mid";
  dialogs.path = folderId;
  consoleTexts();
  send(x, "dump");
  // This object was made without a file, and the message names the chosen one. The size must be
  // refused before an editor opens, so a huge file does not end up as text.
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"big.mid: can't open"});
  EXPECT_TRUE(editorTexts().empty());
}

TEST_F(SeqFiles, TheLegacyCreatorMakesASeq) {
  copyFixture("seq.txt");
  t_object *x = legacy("seq", "seq.txt");
  ASSERT_NE(x, nullptr);
  // Symbols are unique per name, so comparing the pointers compares the names.
  EXPECT_EQ(object_classname(x), gensym("seq"));
  EXPECT_EQ(print(x), kTwoEvents);
}

}  // namespace
}  // namespace zel::test
