/*
 * Turns the logo resource into a bitmap through a chain of imaging objects: loadLogo makes the
 * factory, decode links stream, decoder, frame, scaler and format converter, and bitmapOf pulls
 * the finished pixels through that chain. A failed step yields a Logo without a bitmap, so callers
 * must test the bitmap and not the size.
 */
#include "win32/logo.h"

#include "win32/resources.h"

#include <wincodec.h>

#include <algorithm>

namespace {

// Owns one COM reference and releases it on leaving scope, which lets decode return early from any
// step. Copying is deleted because two owners would release the same reference twice.
template <typename T> class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(const ComPtr &) = delete;
    ComPtr &operator=(const ComPtr &) = delete;
    ~ComPtr()
    {
        if (m_p)
            m_p->Release();
    }
    // Hands out the bare slot and releases nothing held there, so fill each pointer once only.
    T **out() { return &m_p; }
    T *operator->() const { return m_p; }
    T *get() const { return m_p; }

private:
    T *m_p = nullptr;
};

// The logo's bytes as a stream over the resource.
bool logoStream(IWICImagingFactory *factory, IWICStream **stream)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(IDR_LOGO), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    void *bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || FAILED(factory->CreateStream(stream)))
        return false;
    // The stream reads the resource's memory in place; that memory stays mapped as long as the
    // module is loaded.
    return SUCCEEDED((*stream)->InitializeFromMemory(static_cast<BYTE *>(bytes), SizeofResource(module, resource)));
}

// The caller owns the returned bitmap and frees it with DeleteObject. The source must already
// deliver 32 bits a pixel, as the row length of width * 4 assumes.
HBITMAP bitmapOf(IWICBitmapSource *source, UINT width, UINT height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    if (FAILED(source->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE *>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

Logo decode(IWICImagingFactory *factory, SIZE box)
{
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapScaler> scaler;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0;
    UINT height = 0;
    // The order matters, as each call uses what the one before produced. The zero test guards the
    // divisions below.
    if (!logoStream(factory, stream.out())
        || FAILED(
            factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()))
        || FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)) || !width || !height)
        return {};
    // Fits the box, proportions kept.
    const double factor = std::min(static_cast<double>(box.cx) / width, static_cast<double>(box.cy) / height);
    // Rounded to the nearest pixel: a 400 x 100 image in a 100 x 50 box has factor 0.25 and
    // becomes 100 x 25. At least 1, since a very flat image could round to 0.
    const UINT shownWidth = std::max(1u, static_cast<UINT>(width * factor + 0.5));
    const UINT shownHeight = std::max(1u, static_cast<UINT>(height * factor + 0.5));
    if (FAILED(factory->CreateBitmapScaler(scaler.out()))
        || FAILED(scaler->Initialize(frame.get(), shownWidth, shownHeight, WICBitmapInterpolationModeFant))
        || FAILED(factory->CreateFormatConverter(converter.out()))
        || FAILED(converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr,
                                        0.0, WICBitmapPaletteTypeCustom)))
        return {};
    Logo logo;
    logo.bitmap = bitmapOf(converter.get(), shownWidth, shownHeight);
    logo.size = SIZE{static_cast<LONG>(shownWidth), static_cast<LONG>(shownHeight)};
    return logo;
}

} // namespace

// COM is not initialised here; the calling thread must have seen to it.
Logo loadLogo(SIZE box)
{
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void **>(factory.out()))))
        return {};
    return decode(factory.get(), box);
}
