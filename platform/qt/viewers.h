// SPDX-License-Identifier: GPL-3.0-or-later
// The text viewer and the help window of the Qt backend: windows of their
// own over the program's, each with Close (and Escape), one per kind, reused
// when that kind is shown again.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QtViewers {
  public:
    ~QtViewers();
    // A read-only text, in a fixed font, under title.
    void ShowText(QWidget* owner, const QString& title, const QString& text);
    // The help text (the plain help file) as linked pages, its pictures
    // found in picturedirs.
    void ShowHelp(QWidget* owner, const QString& title, const std::string& text,
                  const std::vector<std::string>& picturedirs);

  private:
    QWidget* Place(QWidget* w, QWidget* owner, bool fresh);
    std::map<QString, QPointer<QWidget>> texts;
    QPointer<QWidget> help;
};
