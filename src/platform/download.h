// Handing a file to the person: the browser page's download. Only a page can; a desktop
// build answers false (its recordings are written where the command line says).
#pragma once
#include <string>

namespace korv::platform {

bool can_offer_downloads();
// Offers `bytes` for saving as `file_name`; false when nothing could be offered.
bool offer_download(const std::string& file_name, const std::string& bytes);

}  // namespace korv::platform
