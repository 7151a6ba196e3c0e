// Start-up step of the base64 family. Not part of the host API.
#pragma once

// Initialises OpenSSL's crypto library (error strings, every cipher and
// digest) and binds b64_encode, b64_encode_nonl, b64_unencode and
// b64_unencode_nonl as the things of "##b64_encode##", "##b64_encode_nonl##",
// "##b64_unencode##" and "##b64_unencode_nonl##". Kernel start-up calls it
// once on the main thread, before any module looks the hooks up.
void b64_publish();
