// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the help text's conversion to the help window's page: any text
// converts, every '<' of the page opens one of the few tags the converter
// writes (the text's own are escaped), and the index lists each topic once.
#include "platform/helptext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool OurTag(const std::string& html, size_t at) {
    static const char* const tags[] = {"<html>",  "</html>",  "<head>", "</head>", "<meta ",
                                       "<title>", "</title>", "<body>", "</body>", "<h1>",
                                       "</h1>",   "<h2>",     "</h2>",  "<h3>",    "</h3>",
                                       "<ul>",    "</ul>",    "<li>",   "</li>",   "<p>",
                                       "</p>",    "<pre>",    "</pre>", "<a ",     "</a>"};
    for (const char* t : tags)
        if (html.compare(at, std::string(t).size(), t) == 0) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string html = PlatHelpToHtml(text);
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1))
        Check(OurTag(html, at), "a tag the converter does not write");
    size_t items = 0;
    for (size_t at = html.find("<li>"); at != std::string::npos; at = html.find("<li>", at + 1))
        ++items;
    Check(items == PlatHelpTopics(text).size(), "the index does not list each topic once");
    return 0;
}
