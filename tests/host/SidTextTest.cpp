/*
 * Runs ParseSidFields over whole SIDs, hive names with a suffix and texts that are no SID,
 * checking how far each is read.
 */
#include "config/SidText.h"

#include <gtest/gtest.h>

TEST(SidText, FieldsOfHiveNames)
{
    const struct {
        const char* text;
        int count;
        unsigned authority;
        unsigned long lastSub;  // the last sub-authority read
    } cases[] = {
        {"S-1-5-21-100-200-300-1001", 7, 5, 1001},
        {"S-1-5-21-100-200-300-1001_Classes", 7, 5, 1001},
        {"S-1-5-18", 3, 5, 18},
        {"S-1-5", 2, 5, 0},
        {"S-1-a-1", 3, 0xa, 1},  // the authority is read as hexadecimal
        {".DEFAULT", 0, 0, 0},
        {"S-", 0, 0, 0},
        {"S-1-2-3-4-5-6-7-8-9-10-11", 10, 2, 10},  // at most eight sub-authorities
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SidFields f = ParseSidFields(c.text);
        EXPECT_EQ(c.count, f.count) << c.text;
        EXPECT_EQ(c.authority, f.authority) << c.text;
        // The count includes the revision and the authority: a count of 7 puts the last
        // sub-authority in sub[4], and below 3 there is none.
        if (f.count >= 3)
            EXPECT_EQ(c.lastSub, f.sub[f.count - 3]) << c.text;
    }
    EXPECT_EQ(1u, ParseSidFields("S-1-5-21").revision);
}
