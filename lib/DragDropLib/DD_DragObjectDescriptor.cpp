/*
 * Defines the static type tag behind the base descriptor's class-name queries.
 */
#include "DD_DragObjectDescriptor.h"

DD_DEFINE_DESCRIPTOR_TYPE(DD_DragObjectDescriptor);
