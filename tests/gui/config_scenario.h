// The configuration dialog's scenarios of the GUI driver.
#pragma once

#include <string>

#include "app/texts.h"

namespace guitest {

// English: the whole dialog on disk (a disk without the loader, two
// partition lines); leaves WORKDIR\preview.bmp, the preview as written.
// Screenshots go to shots + "-config.bmp", "-hotkey.bmp", "-hidden.bmp".
void ConfigDialogScenario(const std::string& exe, const std::string& dir, const std::string& disk,
                          const std::string& shots);
// English: with a copy of disk as the second disk, an entry keeps the
// second disk's partition apart from the boot disk's of the same number.
void AnotherDisksPartition(const std::string& exe, const std::string& dir, const std::string& disk);
// Write over a disk whose auxiliary sectors hold data: the question names
// them in the language, and Cancel writes nothing.
void ForeignSectorsAsked(const std::string& exe, const std::string& dir, const std::string& disk,
                         tolvin::Language language);
// Chinese: the three dialogs open with their texts; screenshots as above.
void ChineseConfigDialogs(const std::string& exe, const std::string& disk, const std::string& shots);

}  // namespace guitest
