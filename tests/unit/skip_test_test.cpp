#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "cplex_wrapper.h"
#include "unit_support.h"

namespace {

constexpr double pending = -1.0;

// Two columns with base bounds [0, 10] and [-5, 5]; the items' entries are
// put straight into the batch tables.
class SkipTest : public testing::Test {
public:
    unit::Record record = unit::new_record();
    std::vector<double> objective = std::vector<double>(max_batch_items, pending);
    std::vector<double> status = std::vector<double>(max_batch_items, pending);

    void SetUp() override {
        record->m_cols = 2;
        record->m_col_lb[0] = 0.0;
        record->m_col_ub[0] = 10.0;
        record->m_col_lb[1] = -5.0;
        record->m_col_ub[1] = 5.0;
    }

    void lower(int item, int col, double increment) { add(record->m_lb_count, record->m_lb_col, record->m_lb_inc, item, col, increment); }
    void upper(int item, int col, double increment) { add(record->m_ub_count, record->m_ub_col, record->m_ub_inc, item, col, increment); }

    // Marks item 1 alone with the values x0, x1; true when it was marked.
    bool met(double x0, double x1) {
        record->m_x[0] = x0;
        record->m_x[1] = x1;
        objective[0] = pending;
        status[0] = pending;
        mark_satisfied_items(*record, 1, 1, objective.data(), status.data(), 42.0);
        return status[0] == 1.0;
    }

private:
    static void add(int* counts, int (*cols)[batch_update_size], double (*increments)[batch_update_size], int item,
                    int col, double increment) {
        int i = item - 1;
        cols[i][counts[i]] = col;
        increments[i][counts[i]] = increment;
        ++counts[i];
    }
};

TEST_F(SkipTest, ItemWithoutEntriesIsAlwaysMet) {
    EXPECT_TRUE(met(1e30, -1e30));  // base bounds play no part
    EXPECT_TRUE(met(std::nan(""), 0.0));
}

TEST_F(SkipTest, ToleranceBoundaries) {
    struct Case {
        const char* what;
        bool upper_side;
        int col;
        double increment;
        double x;
        bool met;
    };
    // Column 1 has base upper 5 and lower -5; increments bring the bound to 0,
    // where the sums are exact.
    const Case cases[] = {
        {"upper: at the bound", true, 1, -5.0, 0.0, true},
        {"upper: 1e-9 above", true, 1, -5.0, 1e-9, true},
        {"upper: 2e-9 above", true, 1, -5.0, 2e-9, false},
        {"upper: a trace flux of 1e-6 above a knockout", true, 1, -5.0, 1e-6, false},
        {"upper: below", true, 1, -5.0, -3.0, true},
        {"lower: at the bound", false, 1, 5.0, 0.0, true},
        {"lower: 1e-9 below", false, 1, 5.0, -1e-9, true},
        {"lower: 2e-9 below", false, 1, 5.0, -2e-9, false},
        {"lower: 1e-6 below", false, 1, 5.0, -1e-6, false},
        {"lower: above", false, 1, 5.0, 4.0, true},
        {"upper: NaN value", true, 1, -5.0, std::nan(""), false},
        {"lower: NaN value", false, 1, 5.0, std::nan(""), false},
        {"lower: column 0 raised to 2.5, at it", false, 0, 2.5, 2.5, true},
        {"lower: column 0 raised to 2.5, just under it", false, 0, 2.5, 2.5 - 1e-6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record->m_lb_count[0] = 0;
        record->m_ub_count[0] = 0;
        if (c.upper_side) {
            upper(1, c.col, c.increment);
        } else {
            lower(1, c.col, c.increment);
        }
        double other = 0.5;
        EXPECT_EQ(c.col == 1 ? met(other, c.x) : met(c.x, other), c.met);
    }
}

// The values are tested against the bounds that the item's own solve
// imposes: the base bound plus all of the item's increments on the column.
TEST_F(SkipTest, IncrementsOnOneColumnAreSummed) {
    lower(1, 0, 1.0);
    lower(1, 0, 1.0);  // lower bound 2
    EXPECT_FALSE(met(1.0, 0.0));
    EXPECT_TRUE(met(2.0, 0.0));

    record->m_lb_count[0] = 0;
    lower(1, 0, 1.0);
    lower(1, 0, -1.0);  // together they leave the base bound 0
    EXPECT_TRUE(met(0.0, 0.0));

    record->m_lb_count[0] = 0;
    upper(1, 1, -2.0);
    upper(1, 1, -3.0);  // upper bound 0, though either entry alone allows 2
    EXPECT_FALSE(met(0.0, 2.0));
    EXPECT_TRUE(met(0.0, 0.0));
}

// An item whose bounds are not inside the base bounds may have a better
// optimum than the base model: no solution in hand answers for it.
TEST_F(SkipTest, OnlyItemsThatOnlyTightenAreMet) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        void (*entries)(SkipTest&);
        bool only_tightens;
    };
    const Case cases[] = {
        {"no entries", [](SkipTest&) {}, true},
        {"a knockout", [](SkipTest& t) { t.upper(1, 0, -10.0); t.lower(1, 1, 5.0); t.upper(1, 1, -5.0); }, true},
        {"an upper bound raised", [](SkipTest& t) { t.upper(1, 0, 1.0); }, false},
        {"a lower bound lowered", [](SkipTest& t) { t.lower(1, 1, -1.0); }, false},
        {"lowered by the sum of two entries", [](SkipTest& t) { t.lower(1, 1, 1.0); t.lower(1, 1, -2.0); }, false},
        {"one column tightened, another loosened",
         [](SkipTest& t) { t.upper(1, 0, -1.0); t.upper(1, 1, 0.5); }, false},
        {"crossed bounds", [](SkipTest& t) { t.lower(1, 0, 6.0); t.upper(1, 0, -5.0); }, false},
        {"an infinite increment on an infinite bound", [](SkipTest& t) {
             t.record->m_col_lb[0] = -inf;
             t.lower(1, 0, inf);
         }, false},
        {"a NaN increment", [](SkipTest& t) { t.upper(1, 1, std::nan("")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        record->m_lb_count[0] = 0;
        record->m_ub_count[0] = 0;
        c.entries(*this);
        EXPECT_EQ(item_only_tightens(*record, 1), c.only_tightens);
        // (0, 0) lies within the bounds of every item above but the crossed
        // one: the others are refused for what they do to the base bounds.
        EXPECT_EQ(met(0.0, 0.0), c.only_tightens);
    }
}

TEST_F(SkipTest, EveryEntryOfBothSidesCounts) {
    lower(1, 0, 2.0);
    upper(1, 1, -4.0);
    EXPECT_TRUE(met(2.0, 1.0));
    EXPECT_FALSE(met(1.0, 1.0));  // the lower entry fails
    EXPECT_FALSE(met(2.0, 1.5));  // the upper entry fails
}

TEST_F(SkipTest, ItemWhoseBoundsCrossIsNeverMet) {
    struct Case {
        const char* what;
        void (*entries)(SkipTest&);
        double x0;
    };
    const Case cases[] = {
        // Lower bound 10.5 above the base upper bound 10; 10.5 meets the entry alone.
        {"lower increment past the base upper bound", [](SkipTest& t) { t.lower(1, 0, 10.5); }, 10.5},
        // Upper bound 0 below lower bound 1e-12: the exactly infeasible knockout.
        {"crossed by 1e-12", [](SkipTest& t) { t.upper(1, 0, -10.0); t.lower(1, 0, 1e-12); }, 0.0},
        // Lower 1 + 1 = 2 above upper 10 - 8.5 = 1.5, though each entry alone is met.
        {"crossed by the sum of two entries", [](SkipTest& t) { t.lower(1, 0, 1.0); t.lower(1, 0, 1.0); t.upper(1, 0, -8.5); }, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record->m_lb_count[0] = 0;
        record->m_ub_count[0] = 0;
        c.entries(*this);
        EXPECT_FALSE(met(c.x0, 0.0));
    }
    // Bounds that meet exactly are no conflict.
    record->m_lb_count[0] = 0;
    record->m_ub_count[0] = 0;
    upper(1, 0, -10.0);
    lower(1, 0, 0.0);
    EXPECT_TRUE(met(0.0, 0.0));
}

TEST_F(SkipTest, MarksOnlyItemsOfTheRangeWithThePassedObjective) {
    lower(2, 0, 5.0);  // not met by x0 = 1
    // items 1, 3, 4, 5 have no entries
    objective[2] = 7.0;  // item 3 was solved before
    status[2] = 107.0;
    record->m_x[0] = 1.0;
    mark_satisfied_items(*record, 2, 3, objective.data(), status.data(), -1.0);
    EXPECT_EQ(objective[0], pending);  // item 1: outside the range
    EXPECT_EQ(status[0], pending);
    EXPECT_EQ(objective[1], pending);  // item 2: not met
    EXPECT_EQ(status[1], pending);
    EXPECT_EQ(objective[2], -1.0);  // item 3: marked over its results
    EXPECT_EQ(status[2], 1.0);
    EXPECT_EQ(objective[3], -1.0);
    EXPECT_EQ(status[3], 1.0);
    EXPECT_EQ(objective[4], pending);  // item 5: outside the range
    EXPECT_EQ(status[4], pending);
}

TEST_F(SkipTest, EmptyOrNegativeCountChangesNothing) {
    mark_satisfied_items(*record, 1, 0, objective.data(), status.data(), 3.0);
    mark_satisfied_items(*record, 1, -5, objective.data(), status.data(), 3.0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(objective[i], pending);
        EXPECT_EQ(status[i], pending);
    }
}

TEST_F(SkipTest, LastItemOfTheItemSpace) {
    upper(max_batch_items, 0, -10.0);
    record->m_x[0] = 0.0;
    mark_satisfied_items(*record, max_batch_items, 1, objective.data(), status.data(), 2.5);
    EXPECT_EQ(objective[max_batch_items - 1], 2.5);
    EXPECT_EQ(status[max_batch_items - 1], 1.0);
}

}  // namespace
