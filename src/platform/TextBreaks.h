#pragma once

#include <QString>

namespace platform {

// The text with a line break allowed anywhere inside its long runs without a space (a path, a
// GUID, a file name): a zero-width space after each of their characters. A word-wrapped label
// otherwise grows as wide as such a run, and its column with it. Shorter words keep breaking at
// spaces only. For shown texts, not for texts the user copies.
QString breakableAnywhere(const QString& text, int longRun = 20);

// The text with every paragraph longer than `longest` characters cut into paragraphs of at most
// that many, each at its last space when it has one. A text view lays out a paragraph whole
// before it shows any of it: this keeps the work of a huge one to the part in view.
QString paragraphsOfAtMost(const QString& text, qsizetype longest);

}  // namespace platform
