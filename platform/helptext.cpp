// SPDX-License-Identifier: GPL-3.0-or-later
// The help text as HTML for the help window. The text stays the one plain
// file everybody edits (and a reader without the help window can read): a
// title underlined with '=', topics underlined with '-', paragraphs between
// empty lines, indented or column-aligned blocks kept as they are laid out.
#include "platform/helptext.h"
#include "platform/markup.h"

#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <algorithm>

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Turns plain help text into one HTML page and lists its topic names. The text is cut into lines;
// a first pass finds the title and topics by their underlines, and a second gathers the other
// lines into blocks, written as paragraphs or preformatted text. The topics must be known before
// the second pass, because the index and the paragraphs link to topics further down. Both public
// functions use the same underline test and the same title casing, so their names agree.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    // The test includes the end of the text, so "a\n" gives "a" and an empty line, which is
    // dropped below with the other trailing ones.
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        from = end + 1;
    }
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

// Three marks are the least, so "--" stays ordinary text. The length need not match the line
// above, but a trailing space spoils the underline.
bool Underline(const std::string& line, const std::string& above, char c) {
    if (line.size() < 3 || above.empty()) return false;
    for (char ch : line)
        if (ch != c) return false;
    return true;
}

// Whether line i is the row of = or - under a heading.
bool UnderlinesAbove(const std::vector<std::string>& lines, size_t i) {
    return i > 0 &&
           (Underline(lines[i], lines[i - 1], '=') || Underline(lines[i], lines[i - 1], '-'));
}
// Whether line i is a heading, with such a row under it.
bool UnderlinedBelow(const std::vector<std::string>& lines, size_t i) {
    return i + 1 < lines.size() && UnderlinesAbove(lines, i + 1);
}

bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

constexpr auto Escape = PlatEscapeMarkup;

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "FILES IN THE PROGRAM DIRECTORY" -> "Files in the Program Directory". A
// word the heading spells in mixed case keeps its spelling ("CD-i").
std::string TitleCase(const std::string& s) {
    static const char* const small[] = {"a", "an", "and", "in", "of", "on", "or", "the", "to"};
    std::string out, word;
    auto put = [&] {
        bool keep = !out.empty();
        if (keep) {
            keep = false;
            for (const char* w : small)
                keep = keep || word == w;
        }
        if (!keep && !word.empty())
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        out += word;
        word.clear();
    };
    std::string spelled; // the word as the heading has it
    auto end = [&] {
        const bool upper = std::any_of(spelled.begin(), spelled.end(), [](char c) {
            return std::isupper(static_cast<unsigned char>(c));
        });
        const bool lower = std::any_of(spelled.begin(), spelled.end(), [](char c) {
            return std::islower(static_cast<unsigned char>(c));
        });
        if (upper && lower) {
            out += spelled;
            word.clear();
        } else {
            put();
        }
        spelled.clear();
    };
    for (char c : s) {
        if (c == ' ') {
            end();
            out += c;
        } else {
            spelled += c;
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    end();
    return out;
}

// Each run of other characters becomes one hyphen, with none at either end: "Files & Folders"
// gives "files-folders".
std::string Anchor(const std::string& title) {
    std::string out;
    for (char c : Lower(title)) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

// A block is laid out by hand when a line is indented or holds a run of
// spaces between words (the columns of a table).
bool Preformatted(const std::vector<std::string>& block) {
    // One such line decides for the whole block. Reading the first character relies on the caller
    // putting no empty line into a block.
    for (const std::string& l : block) {
        if (l[0] == ' ' || l[0] == '\t') return true;
        const size_t first = l.find_first_not_of(' ');
        if (l.find("  ", first) != std::string::npos) return true;
    }
    return false;
}

struct Picture {
    std::string name, words;
};

// A block that is a picture: "[Picture NAME: WORDS]", over one line or more.
bool PictureBlock(const std::vector<std::string>& block, Picture* out) {
    std::string all;
    for (const std::string& l : block) {
        const size_t first = l.find_first_not_of(" \t");
        const size_t last = l.find_last_not_of(" \t");
        all += (all.empty() ? "" : " ") + l.substr(first, last - first + 1);
    }
    static const std::string open = "[Picture ";
    if (all.compare(0, open.size(), open) != 0 || all.back() != ']') return false;
    const size_t colon = all.find(':', open.size());
    if (colon == std::string::npos) return false;
    std::string name = all.substr(open.size(), colon - open.size());
    // A plain file name: nothing that leaves the pictures' directory.
    if (name.empty() || name[0] == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    const size_t from = all.find_first_not_of(' ', colon + 1);
    out->name = name;
    out->words = from < all.size() - 1 ? all.substr(from, all.size() - 1 - from) : name;
    return true;
}

// The picture from the first of dirs that has it, else its words.
std::string PictureHtml(const Picture& p, const std::vector<std::string>& dirs) {
    for (const std::string& dir : dirs) {
        const QString path = QString::fromLocal8Bit((dir + p.name).c_str());
        if (!QFileInfo(path).isFile()) continue;
        const std::string url =
            QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded).toStdString();
        // Framed: a window's grey would run into the page's.
        return "<table align=\"center\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\" "
               "style=\"border-collapse: collapse; border-style: solid; border-color: #909090\">"
               "<tr><td><img src=\"" +
               Escape(url) + "\" alt=\"" + Escape(p.words) + "\"></td></tr></table>\n" +
               "<p align=\"center\"><i>" + Escape(p.words) + "</i></p>\n";
    }
    return "<p align=\"center\"><i>[Picture: " + Escape(p.words) + "]</i></p>\n";
}

struct Topic {
    std::string title, anchor;
};

bool WordBoundary(const std::string& s, size_t at) {
    // The end of the text counts as a boundary, so a name may close a paragraph.
    return at >= s.size() || !std::isalnum(static_cast<unsigned char>(s[at]));
}

// Links the first mention of each other topic in an escaped paragraph to it;
// the topics' names contain nothing that escaping changes.
std::string Linked(const std::string& html, const std::vector<Topic>& topics, size_t self,
                   std::vector<bool>& linked) {
    std::string out = html;
    for (size_t t = 0; t < topics.size(); ++t) {
        if (t == self || linked[t]) continue;
        const std::string name = Lower(topics[t].title);
        // Made again for each topic, since a link added for the one before has moved the text.
        // Lowering works byte by byte, so a position found here also holds in the original.
        const std::string low = Lower(out);
        size_t at = 0;
        while ((at = low.find(name, at)) != std::string::npos) {
            // Not inside a tag or a link made before.
            const size_t open = low.rfind('<', at), close = low.rfind('>', at);
            // The paragraph is already escaped, so angle brackets come only from links made here.
            // This test keeps a name out of a link's address, the next one out of its label.
            const bool intag =
                open != std::string::npos && (close == std::string::npos || close < open);
            const size_t lastopen = low.rfind("<a ", at), lastclose = low.rfind("</a>", at);
            const bool inlink = lastopen != std::string::npos &&
                                (lastclose == std::string::npos || lastclose < lastopen);
            // Whole words only: a topic "Play" is not found in "display".
            if (!intag && !inlink && (at == 0 || WordBoundary(low, at - 1)) &&
                WordBoundary(low, at + name.size())) {
                // The label is cut from the paragraph, which keeps the writer's own capitals.
                const std::string a =
                    "<a href=\"#" + topics[t].anchor + "\">" + out.substr(at, name.size()) + "</a>";
                out.replace(at, name.size(), a);
                linked[t] = true;
                break;
            }
            at += name.size();
        }
    }
    return out;
}

} // namespace

std::string PlatHelpToHtml(const std::string& text, const std::vector<std::string>& picturedirs) {
    const std::vector<std::string> lines = Lines(text);
    // The title, and where each topic begins.
    std::string title;
    std::vector<Topic> topics;
    std::vector<size_t> topicline; // the line of each topic's name
    for (size_t i = 1; i < lines.size(); ++i) {
        if (Underline(lines[i], lines[i - 1], '=') && title.empty())
            title = lines[i - 1];
        else if (Underline(lines[i], lines[i - 1], '-')) {
            topics.push_back({TitleCase(lines[i - 1]), Anchor(lines[i - 1])});
            topicline.push_back(i - 1);
        }
    }

    std::string html =
        "<html><head><meta charset=\"utf-8\"><title>" + Escape(title) + "</title></head><body>\n";
    if (!title.empty()) html += "<h1><a name=\"index\"></a>" + Escape(TitleCase(title)) + "</h1>\n";
    size_t topic = static_cast<size_t>(-1);
    std::vector<bool> linked(topics.size(), false);
    std::vector<std::string> block;
    bool indexdone = false;
    auto index = [&] {
        if (indexdone || topics.empty()) return;
        indexdone = true;
        html += "<h3>Topics</h3>\n<ul>\n";
        for (const Topic& t : topics)
            html += "<li><a href=\"#" + t.anchor + "\">" + Escape(t.title) + "</a></li>\n";
        html += "</ul>\n";
    };
    auto flush = [&] {
        if (block.empty()) return;
        Picture picture;
        if (PictureBlock(block, &picture)) {
            html += PictureHtml(picture, picturedirs);
        } else if (Preformatted(block)) {
            html += "<pre>";
            for (size_t i = 0; i < block.size(); ++i)
                html += (i ? "\n" : "") + Escape(block[i]);
            html += "</pre>\n";
        } else {
            std::string para;
            for (const std::string& l : block)
                para += (para.empty() ? "" : " ") + l;
            html += "<p>" + Linked(Escape(para), topics, topic, linked) + "</p>\n";
        }
        block.clear();
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const bool underline = UnderlinesAbove(lines, i), heading = UnderlinedBelow(lines, i);
        if (underline) continue;
        if (heading) {
            flush();
            for (size_t t = 0; t < topicline.size(); ++t)
                if (topicline[t] == i) {
                    // The index follows the introduction, before the first topic.
                    index();
                    topic = t;
                    linked.assign(topics.size(), false);
                    html += "<h2><a name=\"" + topics[t].anchor + "\"></a>" +
                            Escape(topics[t].title) + "</h2>\n";
                }
            continue;
        }
        if (Blank(l))
            flush();
        else
            block.push_back(l);
    }
    flush();
    index();
    html += "</body></html>\n";
    return html;
}

std::vector<std::string> PlatHelpTopics(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    std::vector<std::string> out;
    for (size_t i = 1; i < lines.size(); ++i)
        if (Underline(lines[i], lines[i - 1], '-')) out.push_back(TitleCase(lines[i - 1]));
    return out;
}

std::vector<std::string> PlatHelpPictures(const std::string& text) {
    std::vector<std::string> out;
    std::vector<std::string> block;
    auto flush = [&] {
        Picture p;
        if (!block.empty() && PictureBlock(block, &p) &&
            std::find(out.begin(), out.end(), p.name) == out.end())
            out.push_back(p.name);
        block.clear();
    };
    // Blocks end where PlatHelpToHtml ends them: at empty lines and headings.
    const std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const bool underline = UnderlinesAbove(lines, i), heading = UnderlinedBelow(lines, i);
        if (underline) continue;
        if (heading || Blank(l))
            flush();
        else
            block.push_back(l);
    }
    flush();
    return out;
}
