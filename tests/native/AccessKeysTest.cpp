/*
 * Checks how '&' access-key markers in Windows-1252 texts are read: what ShownText leaves on
 * screen and which key AccessKey reports. It tests single texts first, then all keyed texts of
 * each of the two windows.
 */
#include "settings/AccessKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "settings/SettingsTexts.h"

namespace vistrel {
namespace {

// In "&& &x" the doubled marker becomes one '&' and the single one marks x, so the text shows "&
// x" with key 'X'. Keys come back upper case, a marker at the end marks nothing and stays, and 0
// means no key.
TEST(AccessKeys, TheMarkerUnderlinesTheNextLetterAndTwoMakeAnAmpersand) {
  struct Case { const char* text; const char* shown; char key; };
  const Case cases[] = {
      {"&Hinzuf\xFCgen", "Hinzuf\xFCgen", 'H'},   {"A&bbrechen", "Abbrechen", 'B'},
      {"&\xFC" "bernehmen", "\xFC" "bernehmen", '\xDC'},  // the upper case of Windows-1252
      {"Drag && Drop", "Drag & Drop", 0},     {"&& &x", "& x", 'X'},
      {"Ende&", "Ende&", 0},                  {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
    EXPECT_EQ(AccessKey(c.text), c.key) << c.text;
  }
}

// Each window's keys: every text shows as the literal text, and no two share a key.
TEST(AccessKeys, EachWindowsKeysAreDistinctAndTheTextsShowUnchanged) {
  struct Keyed { const char* keyed; const char* shown; };
  const std::vector<std::vector<Keyed>> windows = {
      {{texts::kAddButtonKeyed, texts::kAddButton},
       {texts::kRemoveButtonKeyed, texts::kRemoveButton},
       {texts::kLogonSoundCheckBoxKeyed, texts::kLogonSoundCheckBox},
       {texts::kIntervalLabelKeyed, texts::kIntervalLabel},
       {texts::kApplyButtonKeyed, texts::kApplyButton},
       {texts::kDeactivateButtonKeyed, texts::kDeactivateButton},
       {texts::kThemeListKeyed, texts::kThemeListColumn}},
      {{texts::kFolderListKeyed, "Verzeichnis"},
       {texts::kFileListKeyed, texts::kNameColumn},
       {texts::kSelectAllCheckBoxKeyed, texts::kSelectAllCheckBox},
       {texts::kOkButtonKeyed, texts::kOkButton},
       {texts::kCancelButtonKeyed, texts::kCancelButton}},
  };
  for (const auto& window : windows) {
    std::set<char> keys;
    for (const Keyed& text : window) {
      EXPECT_EQ(ShownText(text.keyed), text.shown);
      const char key = AccessKey(text.keyed);
      EXPECT_NE(key, 0) << text.keyed << " has no key";
      // std::set::insert returns false as its second member when the key is already in the set,
      // that is when two texts of one window share it.
      EXPECT_TRUE(keys.insert(key).second) << text.keyed << " shares its key";
    }
  }
}

}  // namespace
}  // namespace vistrel
