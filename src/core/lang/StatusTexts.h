#pragma once
// The text keys of what protocol and web image code report: the one table
// between those values and the texts of the window and of tarvexctl, so
// that the code below them never names a text. A value without a text of
// its own gives "".

#include "protocol/DeviceParamRecord.h"
#include "protocol/ioframes.h"
#include "protocol/udpframes.h"
#include "webimage/WebImage.h"

// The status line after a status reply; "" for the other kinds.
const char *statusTextKey(UdpReply::Kind kind);
// The message of a refused basic-settings write; "" for None.
const char *statusTextKey(BasicFieldsRefusal refusal);
// The message of an I/O request that was not sent; "" for None.
const char *statusTextKey(IoRefusal refusal);
// The upgrade window's status after a build: the size follows the text of
// Ready. "" for the failures that webImageFailureText words.
const char *statusTextKey(WebImageStatus status);
// The upgrade window's status while a build walks the folder.
const char *statusTextKey(WebImagePhase phase);
