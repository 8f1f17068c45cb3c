// The command-line tokenizer shared by the hand-off client and the first instance, and the
// rule for text poked over DDE. Portable: no windows.h.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "LeadByte.h"
#include "PathName.h"

// Tab and '@' after a name: open every member of the archive rather than listing it.
constexpr char OpenAllMarker[] = "\t@";

// A name of the command line or of a DDE poke: a whole path, the open-all marker after it and
// the terminating zero. The first instance and the hand-off client copy tokens into this many
// bytes, and the server takes this many bytes of a poke.
constexpr size_t kNameTokenBuffer = kPathBytes + sizeof OpenAllMarker - 1;
constexpr size_t kPokeBuffer = kNameTokenBuffer;

// Shift-JIS lead bytes (the host's stand-in for the system's double-byte test).
bool IsShiftJisLeadByte(unsigned char c);

// Splits a command line into names and calls onToken for each, in order.
//  - characters 1..32 separate tokens; a zero ends the line;
//  - "-..." is an option group: 'a'/'A' sets the open-all flag, "a-"/"A-" clears it, other
//    characters are ignored; the flag holds for later names (it starts cleared);
//  - "\"..." is a quoted name up to the next quote (dropped) or the end of the line, a lead
//    byte taken together with its trail byte;
//  - anything else is a name up to the next character of code 32 or less;
//  - with the flag set, OpenAllMarker follows the name.
// Every token is copied into a buffer of bufferSize bytes. A name too long for it is cut so that
// the name, the marker (when set) and the terminating zero fit, never between a lead byte and
// its trail byte; the rest of that name is skipped.
void TokenizeCommandLine(const char* line, size_t bufferSize, LeadByteTest isLead,
                         const std::function<void(const char* token)>& onToken);

// Copies poked data into out (kPokeBuffer bytes) as a zero-terminated string: at most
// kPokeBuffer - 1 bytes, never ending on a lone lead byte. Returns the length of the text.
size_t CopyPokedText(const void* data, size_t size, char* out, LeadByteTest isLead);

// Converts one wide name for the ANSI functions: true with the name in *ansi, or false with the
// form the user may be shown in *shown (the name cannot be held).
typedef std::function<bool(const std::u16string& name, std::string* ansi, std::string* shown)> WideNameConverter;

// The command line as the system keeps it (UTF-16, the program's own name first) as a command
// line for TokenizeCommandLine: the program's name left out, option groups as they are (their
// ASCII characters), each name converted by convert and quoted. A name that cannot be held is
// left out, its shown form appended to *notHeld, so that no character the code page lacks ever
// becomes a '?' that reads as a wildcard.
std::string AnsiCommandLine(const std::u16string& wide, const WideNameConverter& convert,
                            std::vector<std::string>* notHeld);

// Names (tokens of TokenizeCommandLine, with their open-all marker) as a command line that
// gives the same tokens back.
std::string CommandLineOf(const std::vector<std::string>& tokens);
