#pragma once
// File names as the file system gives them, bytes that need not be UTF-8, in
// the texts of the windows. A byte that is not part of valid UTF-8 is carried
// in the text as one code unit of its own, U+DC80 to U+DCFF, and becomes the
// same byte again on the way back, so a name shown, chosen and typed around
// reaches every open exactly as it was read.

#include <QString>

#include <string>
#include <string_view>

namespace scatterwright {

QString PathToText(std::string_view bytes);
std::string TextToPath(const QString& text);

// The same text for reading: each byte that is not UTF-8 shows as the
// replacement character.
QString ShownPath(const QString& text);

// The working folder's path, as text that holds its bytes.
QString WorkingFolderText();

}  // namespace scatterwright
