// SPDX-License-Identifier: GPL-3.0-or-later
// The Script Creator's "Command" dialog template "DIALOG_1" and its ids.
#pragma once

#include "platform/platform.h"

constexpr int IDC_SCVIDEO = 101;
constexpr int IDC_SCAUDIO = 102;
constexpr int IDC_SCCOMMAND = 103;
constexpr int IDC_SCFILENAME = 105;
constexpr int IDC_SCPARAM2 = 106;
constexpr int IDC_SCPARAM1 = 107;
constexpr int IDC_SCCOMMANDBOX = 108;
constexpr int IDC_SCLIST = 109;

extern const PlatDialogTemplate DIALOG_1template;
