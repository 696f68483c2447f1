#pragma once
// The extra data block a character carries for its caller: a byte block
// whose first 32-bit word is its total length; under 4 counts as absent.

// The length word when the block exists and the word is above 3, else 0.
int extra_size(const void *block);
// Replaces *held by a copy of source (none when source is absent); 0, or 1
// when out of memory (the held block is then left as it was).
int extra_copy(void **held, const void *source);
// 0 when both sizes are equal and the bytes agree, else 1.
int extra_compare(const void *a, const void *b);
void extra_free(void **held);
