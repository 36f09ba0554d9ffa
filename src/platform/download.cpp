/*
 * Hands bytes to the browser as a file to save, by way of an object URL on a link clicked from
 * script; builds without Emscripten answer false to both calls.
 */
#include "platform/download.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace korv::platform {

#ifdef __EMSCRIPTEN__

bool can_offer_downloads() { return true; }

// HEAPU8.slice copies the bytes out of the program's memory, so the blob does not depend on
// `bytes` after the call.
bool offer_download(const std::string& file_name, const std::string& bytes) {
  // A link to the bytes, clicked: the browser saves them as the named file.
  EM_ASM(
      {
        var blob = new Blob([HEAPU8.slice($1, $1 + $2)], {type : 'application/octet-stream'});
        var a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = UTF8ToString($0);
        document.body.appendChild(a);
        a.click();
        setTimeout(function() {
          // Released only after ten seconds, which leaves the browser time to start the save.
          URL.revokeObjectURL(a.href);
          a.remove();
        }, 10000);
      },
      file_name.c_str(), bytes.data(), bytes.size());
  return true;
}

#else

bool can_offer_downloads() { return false; }
bool offer_download(const std::string&, const std::string&) { return false; }

#endif

}  // namespace korv::platform
