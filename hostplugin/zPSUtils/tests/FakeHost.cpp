/*
 * Defines the fake host's shared static state; each SFakeHost constructor resets most of it, so
 * only one scripted editor is active at a time.
 */
#include "FakeHost.h"

short SFakeHost::advanceAnswer = 0;
int SFakeHost::advanceCalls = 0;
int SFakeHost::handlesOut = 0;
std::vector<std::pair<uint32_t, std::string>> SFakeHost::stored;
size_t SFakeHost::readAt = 0;
bool SFakeHost::giveTokens = true;
bool SFakeHost::deliver = false;
std::vector<unsigned char> SFakeHost::delivered;
std::vector<unsigned char> SFakeHost::deliveredMask;
FilterRecord* SFakeHost::current = nullptr;
