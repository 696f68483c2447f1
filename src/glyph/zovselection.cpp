/*
 * Instantiates the range set explicitly for signed and unsigned 32-bit indices.
 */
#include "zovselection.h"

template class zovselection<int32_t>;
template class zovselection<uint32_t>;
