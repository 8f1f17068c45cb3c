#include "Texts.h"

int LoadTextFrom(TextSource source, bool japanese, unsigned id, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  buf[0] = 0;
  int n = 0;
  if (japanese) n = source(id | 1, buf, size);
  // The English text is always the even one: an odd id asked for without the Japanese
  // interface gives its English partner (empty for the Japanese-only texts).
  if (n <= 0) n = source(japanese ? id : id & ~1u, buf, size);
  if (n <= 0) {
    buf[0] = 0;
    return 0;
  }
  return n;
}
