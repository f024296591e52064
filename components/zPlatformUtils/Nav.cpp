/*
 * Binds the cursor to new memory, sets each limit to its extent minus one and homes it.
 */
#include "components/zPlatformUtils/Nav.h"

void zCNav::Setup(unsigned long width, unsigned long height, char* data, unsigned long rowBytes) {
  this->data = data;
  this->rowBytes = rowBytes;
  this->width = width;
  this->height = height;
  limitX = width - 1;
  limitY = height - 1;
  posX = posY = 0;
}
