#pragma once
// Helpers of the tests that run the sample tint effect through the editor's stand-in: the message
// boxes of a run, recorded instead of shown, and the parameter block that the effect keeps with
// the editor.
#include <windows.h>

#include <string>
#include <vector>

namespace TintRun {

// The texts of the message boxes shown since a test cleared the list.
inline std::vector<std::string> shownMessages;

// A message-box procedure that records the text and answers OK.
inline int RecordMessage(const char* text, const char*, unsigned int) {
  shownMessages.push_back(text ? text : "");
  return IDOK;
}

// The effect's parameter block for amount and colour (six hex digits), with its terminating zero.
inline std::string Block(long amount, const char* color) {
  std::string text = "!Begin!QelvTint::amount::" + std::to_string(amount) + ";color::" + color +
                     ";;zCComponent::oid::0;;!!!End!";
  text.push_back('\0');
  return text;
}

}  // namespace TintRun
