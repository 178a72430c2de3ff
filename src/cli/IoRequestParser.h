#pragma once
// The words of an io action (status, out N on|off, all on|off|invert,
// pwm CH, config OUT IN PWM, watch) with the values of its options, from the
// command line or from a plan's step.

#include "IoCommand.h"

#include <QString>
#include <QStringList>

#include <optional>

class CtlTexts;

struct IoOptionValues
{
    std::optional<QString> duty;
    std::optional<QString> frequency;
    std::optional<QString> interval;
};

// The request, or nothing with the usage error in *error.
std::optional<IoRequest> parseIoRequest(const QStringList &words, const IoOptionValues &options, QString *error);

// The same from a plan's word list, options written among the words
// (e.g. ["pwm", "1", "--duty", "40"]).
std::optional<IoRequest> parseIoStep(const QStringList &words, QString *error);
