#pragma once

#include "speech/TextTrail.h"

class QPlainTextEdit;

// Marks in the text box what is being heard: the sentence with a soft background, the word in it
// with a stronger one, both drawn over the text and kept readable in light and dark palettes. They
// are extra selections: the user's own selection, caret and undo history are untouched. The word
// (and the sentence's start, where it fits) is scrolled into view. Empty spans take the marks away.
// The spans count GBK bytes of the box's content in the system's form (editBoxText).
void markHeardText(QPlainTextEdit* box, const HeardText& heard);
