// SPDX-License-Identifier: GPL-3.0-or-later
// The program's help text (the plain file qvhelp.hlp) made into the pages of
// the help window: an index of its topics, links between them, the layout of
// its tables kept.
#pragma once

#include <string>
#include <vector>

// The whole help as one HTML page: the title, an index of the topics (each
// an anchor named after it, "script-creator"), the first mention of another
// topic in a paragraph linked to it.
std::string PlatHelpToHtml(const std::string& text);
// The topics' names as the help window shows them ("Script Creator").
std::vector<std::string> PlatHelpTopics(const std::string& text);
