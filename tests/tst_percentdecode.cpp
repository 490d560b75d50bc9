/*
 * Runs percent_decode over a table of header values and the text each must become; decoded bytes
 * are read as UTF-8, and a "%" without two hex digits after it stays as it stands.
 */
#include "base/percentdecode.h"

#include <gtest/gtest.h>

namespace {

// Both members are read up to their terminating zero, so a row cannot contain one.
struct Case {
    const char *encoded;
    const char16_t *decoded;
};

class PercentDecode : public testing::TestWithParam<Case> {};

TEST_P(PercentDecode, DecodesHeaderValues)
{
    EXPECT_EQ(folio::percent_decode(QByteArrayView(GetParam().encoded)), QString::fromUtf16(GetParam().decoded));
}

INSTANTIATE_TEST_SUITE_P(Table, PercentDecode,
                         testing::Values(Case{"a%2Bb+c%2", u"a+b+c%2"},                  // "+" stays, lone "%2" stays
                                         Case{"%E2%82%AC", u"\u20AC"},                   // UTF-8 of the euro sign
                                         Case{"%ff", u"\uFFFD"},                         // invalid UTF-8
                                         Case{"C%3A%5Cnotes%5CTrip.diary", u"C:\\notes\\Trip.diary"},
                                         Case{"%2f%2F", u"//"},                          // both letter cases
                                         Case{"100%", u"100%"}, Case{"%zz%4", u"%zz%4"}, // not two hex digits
                                         Case{"%41%", u"A%"}, Case{"", u""}));

} // namespace
