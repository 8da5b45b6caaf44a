// load_fields and store_fields: what each setting shows and how it goes back into the block.
#include <gtest/gtest.h>

#include <cstring>

#include "dkcfg/fields.h"
#include "dkcfg_fixture.h"
#include "tests/support/test_name.h"

namespace dkcfg::testing {
namespace {

// Loads `block`, lets `edit` change the buffers, stores; returns the block stored.
ConfigBlock round_trip(const ConfigBlock& block, const std::function<void(FieldBuffers&)>& check,
                       const std::function<void(FieldBuffers&)>& edit = {}) {
  // The check sees the buffers as loaded, before the edit changes them. The block comes back as it
  // was after the first store, so a caller can compare it with what went in.
  Rig rig;
  ConfigBlock stored{};
  rig.inside([&](Dkcfg& d) {
    // Replaces the whole working block, so the result depends on the given block and the edit
    // alone.
    d.work() = block;
    load_fields(d);
    check(d.fields);
    // An empty std::function throws when called, so a case without an edit has to be skipped here.
    if (edit) edit(d.fields);
    store_fields(d);
    // Copied before the second store, because that store writes into the same working block.
    stored = d.work();
    // Storing must depend on the buffers and not on what an earlier store left behind. A help path
    // joined to its name twice, for example, would show up here.
    store_fields(d);
    EXPECT_EQ(d.work(), stored) << "a second store changes nothing";
  });
  return stored;
}

// 0x8F is 1000 1111 in bits: blinking in the top bit, background 0, the intensity bit, and
// foreground 7. Background 0 is shown as "None", and colour names are padded with blanks to seven
// characters.
TEST(Fields, AttributesAll8FhShowWhiteIntensifiedOnBlackBlinkingAndStoreBack) {
  ConfigBlock b = organizer_block();
  // Walks the block byte by byte with both ends included, which relies on the attributes lying
  // next to each other between these two offsets.
  for (uint16_t at = field::kAttrPrompts; at <= field::kAttrErrorMessages; ++at) b[at] = 0x8F;
  ConfigBlock stored = round_trip(b, [](FieldBuffers& f) {
    for (const ColourFields& c : f.colours) {
      EXPECT_STREQ(c.foreground, "White  ");
      EXPECT_STREQ(c.intensified, "Yes");
      EXPECT_STREQ(c.background, "None   ");
      EXPECT_STREQ(c.blinking, "Yes");
    }
  });
  // Compares the whole block, so this also shows that loading and storing leave the other settings
  // at their defaults unchanged.
  EXPECT_EQ(stored, b);
}

// Going through all 256 values proves that no attribute is lost or altered when a user opens the
// colour settings and saves without typing.
TEST(Fields, SplitAndComposeReproduceEveryAttribute) {
  for (int a = 0; a < 256; ++a) {
    // Seven characters for a colour and three for Yes or No, plus the closing zero in each; longer
    // words would overrun these buffers.
    char fg[8], bg[8], in[4], bl[4];
    split_attribute(a, fg, bg, in, bl);
    EXPECT_EQ(compose_attribute(fg, bg, in, bl), a);
  }
  // Yellow as background gives 0x60, intensity 0x08 and magenta 0x05, together 0x6D. Lower case
  // words count the same as capitals.
  EXPECT_EQ(compose_attribute("magenta", "yellow", "yes", "no"), 0x6D);
  // Both unknown colours become 7, so the sum is 0x80 for blinking, 0x70 for the background and
  // 0x07 for the foreground.
  EXPECT_EQ(compose_attribute("Xyz", "?", "No ", "Yes"), 0xF7);  // any other letter is white
}

// One setting followed through its whole way: set prepares the block, shows checks the loaded
// buffers, edit plays the user's typing, and stores checks the block afterwards.
struct Setting {
  const char* what;
  std::function<void(ConfigBlock&)> set;
  std::function<void(const FieldBuffers&)> shows;
  std::function<void(FieldBuffers&)> edit;  // may be empty
  std::function<void(const ConfigBlock&)> stores;
};

class Conversions : public ::testing::TestWithParam<Setting> {};

TEST_P(Conversions, ShowAndStore) {
  ConfigBlock b = organizer_block();
  GetParam().set(b);
  // An edit left as {} in the table arrives here still empty, and round_trip then stores the
  // buffers just as they were loaded.
  ConfigBlock stored = round_trip(b, [&](FieldBuffers& f) { GetParam().shows(f); }, GetParam().edit);
  GetParam().stores(stored);
}

// Copies the closing zero too, so "D" fills two bytes. The length is not checked, and the text
// must fit the field at that offset.
void put(ConfigBlock& b, uint16_t at, const char* text) { std::strcpy(text_at(b, at), text); }

// Reminder letters cross over: "Single day" is kept as D and "Daily" as E, so the typed initial is
// not always the stored one. A view mode out of range, such as 7, shows as Today and is stored as
// 0. Alarm times are minutes since midnight, so 545 is 9 * 60 + 5 and 1439 is 23 * 60 + 59. No
// alarm is 1441, and a cleared or incomplete time such as " 1:3 pm" also stores 1441.
INSTANTIATE_TEST_SUITE_P(
    Settings, Conversions,
    ::testing::Values(
        Setting{"reminder type D",
                [](ConfigBlock& b) { put(b, field::kReminderType, "D"); },
                [](const FieldBuffers& f) { EXPECT_STREQ(f.reminder_type, "Single day"); },
                {},
                [](const ConfigBlock& b) { EXPECT_EQ(b[field::kReminderType], 'D'); }},
        Setting{"typing D stores E", [](ConfigBlock& b) { put(b, field::kReminderType, "D"); },
                [](const FieldBuffers&) {}, [](FieldBuffers& f) { std::strcpy(f.reminder_type, "Daily     "); },
                [](const ConfigBlock& b) { EXPECT_EQ(b[field::kReminderType], 'E'); }},
        Setting{"typing S stores D", [](ConfigBlock& b) { put(b, field::kReminderType, "M"); },
                [](const FieldBuffers& f) { EXPECT_STREQ(f.reminder_type, "Monthly   "); },
                [](FieldBuffers& f) { std::strcpy(f.reminder_type, "Single day"); },
                [](const ConfigBlock& b) { EXPECT_EQ(b[field::kReminderType], 'D'); }},
        Setting{"view mode 7",
                [](ConfigBlock& b) { set16(b, field::kViewMode, 7); },
                [](const FieldBuffers& f) { EXPECT_STREQ(f.view_mode, "Today"); },
                {},
                [](const ConfigBlock& b) { EXPECT_EQ(get16(b, field::kViewMode), 0); }},
        Setting{"view mode 3",
                [](ConfigBlock& b) { set16(b, field::kViewMode, 3); },
                [](const FieldBuffers& f) { EXPECT_STREQ(f.view_mode, "Month"); },
                {},
                [](const ConfigBlock& b) { EXPECT_EQ(get16(b, field::kViewMode), 3); }},
        Setting{"alarm 0",
                [](ConfigBlock& b) { set16(b, field::kAlarmTime, 0); },
                [](const FieldBuffers& f) { EXPECT_STREQ(f.alarm_time, "12:00am"); },
                {},
                [](const ConfigBlock& b) { EXPECT_EQ(get16(b, field::kAlarmTime), 0); }},
        Setting{"alarm 545",
                [](ConfigBlock& b) { set16(b, field::kAlarmTime, 545); },
                [](const FieldBuffers& f) { EXPECT_STREQ(f.alarm_time, " 9:05am"); },
                {},
                [](const ConfigBlock& b) { EXPECT_EQ(get16(b, field::kAlarmTime), 545); }},
        Setting{"alarm 1439",
                [](ConfigBlock& b) { set16(b, field::kAlarmTime, 1439); },
                [](const FieldBuffers& f) { EXPECT_STREQ(f.alarm_time, "11:59pm"); },
                {},
                [](const ConfigBlock& b) { EXPECT_EQ(get16(b, field::kAlarmTime), 1439); }},
        Setting{"no alarm",
                [](ConfigBlock& b) { set16(b, field::kAlarmTime, 1441); },
                [](const FieldBuffers& f) { EXPECT_STREQ(f.alarm_time, "  :  am"); },
                {},
                [](const ConfigBlock& b) { EXPECT_EQ(get16(b, field::kAlarmTime), 1441); }},
        Setting{"alarm cleared", [](ConfigBlock& b) { set16(b, field::kAlarmTime, 810); },
                [](const FieldBuffers& f) { EXPECT_STREQ(f.alarm_time, " 1:30pm"); },
                [](FieldBuffers& f) { std::strcpy(f.alarm_time, "  :  pm"); },
                [](const ConfigBlock& b) { EXPECT_EQ(get16(b, field::kAlarmTime), 1441); }},
        Setting{"alarm with one minute digit", [](ConfigBlock& b) { set16(b, field::kAlarmTime, 810); },
                [](const FieldBuffers&) {}, [](FieldBuffers& f) { std::strcpy(f.alarm_time, " 1:3 pm"); },
                [](const ConfigBlock& b) { EXPECT_EQ(get16(b, field::kAlarmTime), 1441); }},
        Setting{"numbers",
                [](ConfigBlock& b) {
                  set16(b, field::kLinesPerPage, 66);
                  set16(b, field::kAdvanceNotice, 5);
                },
                [](const FieldBuffers& f) {
                  // Numbers are aligned to the right in fields of fixed width, three characters
                  // for the lines and two for the notice.
                  EXPECT_STREQ(f.lines_per_page, " 66");
                  EXPECT_STREQ(f.advance_notice, " 5");
                  // Not set by this case: the 10 comes from the own block's defaults, and the
                  // blank typed over it below must leave it alone.
                  EXPECT_STREQ(f.lead_time, " 10");
                },
                [](FieldBuffers& f) { std::strcpy(f.lead_time, "   "); },  // no number: unchanged
                [](const ConfigBlock& b) {
                  EXPECT_EQ(get16(b, field::kLinesPerPage), 66);
                  // Blanks are not taken as zero, so the old lead time survives the edit.
                  EXPECT_EQ(get16(b, field::kAlarmLead), 10);
                }},
        Setting{"yes and no",
                [](ConfigBlock& b) {
                  put(b, field::kCompressedPrint, "N");
                  // This flag is a number and not a letter. Any value other than 0 or 1 will do
                  // here to show how it is brought back to 1.
                  b[field::kTelAlarms] = 3;
                },
                [](const FieldBuffers& f) {
                  EXPECT_STREQ(f.compressed, "No ");
                  // Left at the default of the own block, as a Yes beside the No above.
                  EXPECT_STREQ(f.double_print, "Yes");
                  EXPECT_STREQ(f.tel_alarms, "Yes");
                },
                {},
                [](const ConfigBlock& b) {
                  EXPECT_EQ(b[field::kCompressedPrint], 'N');
                  // The 3 was shown as Yes, and storing writes Yes as 1, so a load and store
                  // without typing can still change this byte.
                  EXPECT_EQ(b[field::kTelAlarms], 1);
                }},
        Setting{"file names lose trailing blanks", [](ConfigBlock&) {},
                [](const FieldBuffers& f) { EXPECT_STREQ(f.printout_file, "prn"); },
                [](FieldBuffers& f) { std::strcpy(f.printout_file, "C:\\OUT.TXT     "); },
                [](const ConfigBlock& b) { EXPECT_STREQ(text_at(b, field::kPrintoutFile), "C:\\OUT.TXT"); }},
        Setting{"formats",
                [](ConfigBlock& b) {
                  // A small letter on purpose: the format must be recognised in either case.
                  b[field::kDateFormat] = 'y';
                  b[field::kTimeFormat] = '2';
                },
                [](const FieldBuffers& f) {
                  EXPECT_STREQ(f.date_format, "yy-mm-dd");
                  // The digit '2' stands for the 24 hour clock.
                  EXPECT_STREQ(f.time_format, "24");
                },
                [](FieldBuffers& f) { std::strcpy(f.date_format, "dd-mm-yy"); },
                [](const ConfigBlock& b) {
                  // Typing dd-mm-yy stores the capital letter of its first part, although the
                  // block held a small one before.
                  EXPECT_EQ(b[field::kDateFormat], 'D');
                  EXPECT_EQ(b[field::kTimeFormat], '2');
                }}),
    test_support::named_by(&Setting::what));

// A help file name as kept in the block, the two fields it is split into, and the result when only
// the path is typed anew.
struct HelpForm {
  const char* what;
  const char* help_file;
  const char* path;
  const char* name;
  const char* typed_path;  // then stored with the kept name
  const char* stored;
};

class HelpFileForms : public ::testing::TestWithParam<HelpForm> {};

// Only the path buffer is edited, so the name that is joined on again is the one load_fields took
// out of the block.
TEST_P(HelpFileForms, SplitAndJoin) {
  ConfigBlock b = organizer_block();
  put(b, field::kHelpFile, GetParam().help_file);
  ConfigBlock stored = round_trip(
      b,
      [&](FieldBuffers& f) {
        // The path is shown without its last backslash, except for the root, where the backslash
        // is the whole path.
        EXPECT_STREQ(f.help_path, GetParam().path);
        EXPECT_STREQ(f.help_name, GetParam().name);
      },
      [&](FieldBuffers& f) { std::strcpy(f.help_path, GetParam().typed_path); });
  EXPECT_STREQ(text_at(stored, field::kHelpFile), GetParam().stored);
}

// In the last row the bad name empties both fields on loading, so the typed "C:\H" is stored as
// "C:\H\" with no name behind it. Leading blanks in the block are dropped rather than treated as
// part of the name.
INSTANTIATE_TEST_SUITE_P(
    Forms, HelpFileForms,
    ::testing::Values(HelpForm{"name only", "DKCFG.HLP", "", "DKCFG.HLP", "", "DKCFG.HLP"},
                      HelpForm{"drive and path", "C:\\HELP\\DKCFG.HLP", "C:\\HELP", "DKCFG.HLP", "C:\\HELP",
                               "C:\\HELP\\DKCFG.HLP"},
                      HelpForm{"root", "\\DKCFG.HLP", "\\", "DKCFG.HLP", "\\", "\\DKCFG.HLP"},
                      HelpForm{"drive only", "C:DKCFG.HLP", "C:", "DKCFG.HLP", "C:", "C:DKCFG.HLP"},
                      HelpForm{"leading blanks, path typed", "  DKCFG.HLP", "", "DKCFG.HLP", "D:\\X\\   ",
                               "D:\\X\\DKCFG.HLP"},
                      HelpForm{"path, drive typed", "HELP\\DK.HLP", "HELP", "DK.HLP", "A:", "A:DK.HLP"},
                      HelpForm{"bad name", "BAD*NAME.HLP", "", "", "C:\\H", "C:\\H\\"}),
    test_support::named_by(&HelpForm::what));

}  // namespace
}  // namespace dkcfg::testing
