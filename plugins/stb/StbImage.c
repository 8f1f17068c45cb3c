/* The stb_image decoders the filter uses, compiled into the plug-in. Bitmaps and PNM files are
   the program's own readers' work; sides are limited to what a picture can have. */
#include <stddef.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_BMP
#define STBI_NO_PNM
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 32767
/* The filter's allocator (StbFilter.cpp): the decoded pixels can become the picture's block. */
void *tovix_stbi_malloc(size_t n);
void *tovix_stbi_realloc(void *p, size_t n);
void tovix_stbi_free(void *p);
#define STBI_MALLOC(n) tovix_stbi_malloc(n)
#define STBI_REALLOC(p, n) tovix_stbi_realloc(p, n)
#define STBI_FREE(p) tovix_stbi_free(p)
#include "stb_image.h"

/* The size and channels of a file of one known format (0 PNG, 1 JPEG, 2 GIF, 3 TGA, 4 PSD,
   5 HDR, 6 PIC). stbi_info_from_memory tries every format in turn and so keeps only the last
   one's failure; this keeps the reason of the format that was asked. */
int tovix_stbi_info(const stbi_uc *buffer, int len, int format, int *x, int *y, int *comp)
{
   stbi__context s;
   stbi__start_mem(&s, buffer, len);
   switch (format) {
      case 0: return stbi__png_info(&s, x, y, comp);
      case 1: return stbi__jpeg_info(&s, x, y, comp);
      case 2: return stbi__gif_info(&s, x, y, comp);
      case 3: return stbi__tga_info(&s, x, y, comp);
      case 4: return stbi__psd_info(&s, x, y, comp);
      case 5: return stbi__hdr_info(&s, x, y, comp);
      case 6: return stbi__pic_info(&s, x, y, comp);
   }
   return stbi__err("unknown image type", "Unsupported format");
}
