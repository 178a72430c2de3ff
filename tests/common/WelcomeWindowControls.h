/*
 * Fixed parts are found by one name, while the parts that belong to a step get the step number put
 * into the name before findChild searches the window. A step the window has no part for gives
 * null, as does a part of another class. The window owns what is returned.
 */
#pragma once
// The welcome window's parts as tests and benchmarks reach them: by their
// object names. Steps count from 1.

#include "widgets/FillPanel.h"
#include "windows/WelcomeBackground.h"
#include "windows/WelcomePicture.h"
#include "windows/WelcomeWindow.h"

#include <QLabel>

inline FillPanel *startPanel(const WelcomeWindow &window)
{
    return window.findChild<FillPanel *>(QStringLiteral("pnl_Start"));
}

inline WelcomeBackground *background(const WelcomeWindow &window)
{
    return window.findChild<WelcomeBackground *>(QStringLiteral("img_Strat_Back"));
}

inline WelcomePicture *startPicture(const WelcomeWindow &window)
{
    return window.findChild<WelcomePicture *>(QStringLiteral("img_StartHere"));
}

inline WelcomePicture *startPressedPicture(const WelcomeWindow &window)
{
    return window.findChild<WelcomePicture *>(QStringLiteral("img_StartHere_Click"));
}

// The highlight over step's strip.
inline WelcomePicture *hotStrip(const WelcomeWindow &window, int step)
{
    // Step 2 looks for "img1_2".
    return window.findChild<WelcomePicture *>(QStringLiteral("img1_%1").arg(step));
}

inline WelcomePicture *banner(const WelcomeWindow &window)
{
    return window.findChild<WelcomePicture *>(QStringLiteral("img_Welcom"));
}

inline QLabel *stepTitle(const WelcomeWindow &window, int step)
{
    return window.findChild<QLabel *>(QStringLiteral("lbl_Litle%1").arg(step));
}

inline QLabel *stepText(const WelcomeWindow &window, int step)
{
    // The number goes in the middle: step 2 gives "lbl_Litle2Info", while the title of the same
    // step is "lbl_Litle2".
    return window.findChild<QLabel *>(QStringLiteral("lbl_Litle%1Info").arg(step));
}
