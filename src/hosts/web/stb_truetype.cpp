// The font rasteriser's code for the browser build; the desktop links Debian's libstb instead. As there,
// glyphs are packed with stb_rect_pack (stb_truetype's own fallback packer fits far fewer).
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
