/*
 * Pins the head catalogue to a fixed list of 18 ids, so a reordered, added or altered record fails
 * here. The records are compared whole, then field by field for a hand-built record, and lookup by
 * id is checked against the same list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flying/HeadDefs.h"
#include "ui/Strings.h"

using trw::HeadDefs;

TEST(HeadDefsTest, CatalogueRecordsInOrder) {
    const std::vector<std::string> ids = {"ruvo",  "demla", "hobrun", "corvath",  "ostravin", "fonwi",
                                          "murto", "gurno", "ufrid",  "kesh",     "fasquel",  "abrix",
                                          "palik", "jelko", "wardu",  "tazmerel", "bilzo",    "nebrosk"};
    const auto& all = HeadDefs::All();
    // Stops the test on a mismatch, because the loop below indexes ids by the catalogue's size.
    ASSERT_EQ(all.size(), ids.size());
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        const std::string slogan = (i <= 1 ? "boom_" : "shout_") + ids[i];
        // Only index 0 has the flag set and 50 points; index 1 shares its slogan prefix but scores
        // 1, so demla expects boom_demla, false, 1.
        EXPECT_EQ(all[i], HeadDefs::Def(ids[i], "nm_" + ids[i], slogan, i == 0, i == 0 ? 50 : 1));
        // Every key the catalogue names is in the string table.
        EXPECT_TRUE(trw::Strings::HasAllLanguages(all[i].NameKey));
        EXPECT_TRUE(trw::Strings::HasAllLanguages(all[i].SloganKey));
    }
}

TEST(HeadDefsTest, DefIsBuiltFromItsFiveFieldsInOrder) {
    const HeadDefs::Def bomb("bomb", "", "", false, 0);
    EXPECT_EQ(bomb.Id, "bomb");
    EXPECT_TRUE(bomb.NameKey.empty());
    EXPECT_TRUE(bomb.SloganKey.empty());
    EXPECT_FALSE(bomb.IsRuvo);
    EXPECT_EQ(bomb.Points, 0);
    const HeadDefs::Def d("a", "b", "c", true, 7);
    EXPECT_EQ(d.NameKey, "b");
    EXPECT_EQ(d.SloganKey, "c");
    EXPECT_TRUE(d.IsRuvo);
    EXPECT_EQ(d.Points, 7);
}

TEST(HeadDefsTest, FindGivesTheOwnRecordOrHobrun) {
    for (const auto& def : HeadDefs::All()) EXPECT_EQ(HeadDefs::Find(def.Id), def) << def.Id;
    EXPECT_EQ(HeadDefs::Find("ruvo"), HeadDefs::All()[0]);
    EXPECT_EQ(HeadDefs::Find("nebrosk"), HeadDefs::All()[17]);
    // Matching is exact: other case, a trailing space, extra characters or a name key all fall
    // back to index 2.
    for (const char* unknown : {"bomb", "", "RUVO", "ruvo ", "hobrun2", "nm_ruvo"}) {
        SCOPED_TRACE(unknown);
        const HeadDefs::Def found = HeadDefs::Find(unknown);
        EXPECT_EQ(found.Id, "hobrun");
        EXPECT_EQ(found, HeadDefs::All()[2]);
    }
}
