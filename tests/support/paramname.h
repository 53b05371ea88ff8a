// SPDX-License-Identifier: GPL-3.0-or-later
// Readable names for the cases of parameterised tests. Without them
// GoogleTest names a case by its index and prints its bytes, pointers
// included, so a listing is long and changes with every build.
#pragma once

#include <gtest/gtest.h>

#include <string>

// text with its letters and digits kept and every run of anything else made
// one '_' ("1:75" gives "1_75", "Draw Hotspot" "Draw_Hotspot").
std::string ParamName(const std::string& text);

// A name generator for INSTANTIATE_TEST_SUITE_P over cases that have a text
// member `name`.
struct ParamNamedByName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& i) const {
        return ParamName(i.param.name);
    }
};
