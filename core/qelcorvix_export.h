#pragma once
// Export macro of the core library: classes, functions and globals of qelcorvix.dll.
#if defined(QELCORVIX_BUILD)
#define QELCORVIX_API __declspec(dllexport)
#else
#define QELCORVIX_API __declspec(dllimport)
#endif
