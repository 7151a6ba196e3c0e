// Start-up step of the base64 family. Not part of the host API.
#pragma once

// Binds b64_encode, b64_encode_nonl, b64_unencode and
// b64_unencode_nonl as the things of "##b64_encode##", "##b64_encode_nonl##",
// "##b64_unencode##" and "##b64_unencode_nonl##". Kernel start-up calls it
// once on the main thread, before any module looks the hooks up. OpenSSL's
// crypto library is opened and initialised by the first encoding or
// decoding instead (kernel/sys/syscrypto_internal.h).
void b64_publish();
