// The configuration dialog's scenarios of the GUI driver.
#pragma once

#include <string>

namespace guitest {

// English: the whole dialog on disk (a disk without the loader, two
// partition lines); leaves WORKDIR\preview.bmp, the preview as written.
// Screenshots go to shots + "-config.bmp", "-hotkey.bmp", "-hidden.bmp".
void ConfigDialogScenario(const std::string& exe, const std::string& dir, const std::string& disk,
                          const std::string& shots);
// Chinese: the three dialogs open with their texts; screenshots as above.
void ChineseConfigDialogs(const std::string& exe, const std::string& disk, const std::string& shots);

}  // namespace guitest
