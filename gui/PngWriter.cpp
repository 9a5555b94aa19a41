/*
 * Writes an Image to a PNG file as 8-bit RGB through libpng, returning false when the file cannot
 * be opened or any libpng step fails.
 */
#include "gui/PngWriter.h"

#include "text/Utf8Path.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace gui {

bool PngWriter::write(const std::string& path, const Image& image)
{
    FILE* f = text::openFile(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp, which then frees the structs and
    // closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(image.width()) * 3);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel holds red in its top byte, then green and blue; its lowest byte is not
            // written.
            const std::uint32_t p = image.pixel(x, y);
            row[std::size_t(x) * 3] = png_byte(p >> 24);
            row[std::size_t(x) * 3 + 1] = png_byte(p >> 16);
            row[std::size_t(x) * 3 + 2] = png_byte(p >> 8);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A failing close, which flushes buffered data, also reports false.
    return std::fclose(f) == 0;
}

} // namespace gui
