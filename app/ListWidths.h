#pragma once

class QComboBox;

// Keeps a drop-down list's items readable within its fixed size, whenever its items change: the closed
// box narrows its font's letters until the longest item fits (down to a floor), and the open list is
// always as wide as its longest item.
void keepItemsReadable(QComboBox* box);
