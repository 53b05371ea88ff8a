// SPDX-License-Identifier: GPL-3.0-or-later
// The program's help text (the plain file qvhelp.hlp) made into the pages of
// the help window: an index of its topics, links between them, the layout of
// its tables kept, its pictures shown.
//
// A picture is a paragraph of its own, "[Picture NAME: WORDS]": NAME a PNG
// file's plain name (letters, digits, '.', '-', '_'), WORDS what it shows,
// its alternative text and caption.
#pragma once

#include <string>
#include <vector>

// The whole help as one HTML page: the title, an index of the topics (each
// an anchor named after it, "script-creator"), the first mention of another
// topic in a paragraph linked to it.
// Each picture is looked for in picturedirs (each ending in '/'), first
// first; one found in none shows its words in its place.
std::string PlatHelpToHtml(const std::string& text,
                           const std::vector<std::string>& picturedirs = {});
// The topics' names as the help window shows them ("Script Creator").
std::vector<std::string> PlatHelpTopics(const std::string& text);
// The NAMEs of the pictures the text shows, in order, each once.
std::vector<std::string> PlatHelpPictures(const std::string& text);
