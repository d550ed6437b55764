#pragma once

class QLabel;

// Keeps a label's caption whole in whatever font the desktop gives: a caption wider than the label's
// laid-out width widens the label up to the box it names (its buddy) on its right, and past that its
// letters are narrowed (never below 70 % of their width). A label that fits keeps its laid-out size. Refitted when
// the font of the label's parent changes.
void keepCaptionWhole(QLabel* label);
