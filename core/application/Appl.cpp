#include "Appl.h"
CAppl* CAppl::appl_ = nullptr;
CAppl::~CAppl() {}
