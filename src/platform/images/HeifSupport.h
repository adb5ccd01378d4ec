// SPDX-License-Identifier: MIT
#pragma once

#include <libheif/heif.h>

namespace kv::images {

// The functions of libheif that reading and writing HEIF files uses.
#define KV_HEIF_FUNCTIONS(F)                                                                                           \
    F(heif_context_add_exif_metadata)                                                                                  \
    F(heif_context_alloc)                                                                                              \
    F(heif_context_encode_image)                                                                                       \
    F(heif_context_free)                                                                                               \
    F(heif_context_get_encoder_for_format)                                                                             \
    F(heif_context_get_number_of_top_level_images)                                                                     \
    F(heif_context_get_primary_image_handle)                                                                           \
    F(heif_context_read_from_file)                                                                                     \
    F(heif_context_read_from_memory_without_copy)                                                                      \
    F(heif_context_write)                                                                                              \
    F(heif_decode_image)                                                                                               \
    F(heif_decoding_options_alloc)                                                                                     \
    F(heif_decoding_options_free)                                                                                      \
    F(heif_encoder_release)                                                                                            \
    F(heif_encoder_set_lossy_quality)                                                                                  \
    F(heif_encoding_options_alloc)                                                                                     \
    F(heif_encoding_options_free)                                                                                      \
    F(heif_image_add_plane)                                                                                            \
    F(heif_image_create)                                                                                               \
    F(heif_image_get_bits_per_pixel_range)                                                                             \
    F(heif_image_get_height)                                                                                           \
    F(heif_image_get_plane)                                                                                            \
    F(heif_image_get_plane_readonly)                                                                                   \
    F(heif_image_get_width)                                                                                            \
    F(heif_image_handle_get_color_profile_type)                                                                        \
    F(heif_image_handle_get_height)                                                                                    \
    F(heif_image_handle_get_ispe_height)                                                                               \
    F(heif_image_handle_get_ispe_width)                                                                                \
    F(heif_image_handle_get_list_of_metadata_block_IDs)                                                                \
    F(heif_image_handle_get_list_of_thumbnail_IDs)                                                                     \
    F(heif_image_handle_get_luma_bits_per_pixel)                                                                       \
    F(heif_image_handle_get_metadata)                                                                                  \
    F(heif_image_handle_get_metadata_size)                                                                             \
    F(heif_image_handle_get_number_of_metadata_blocks)                                                                 \
    F(heif_image_handle_get_number_of_thumbnails)                                                                      \
    F(heif_image_handle_get_raw_color_profile)                                                                         \
    F(heif_image_handle_get_raw_color_profile_size)                                                                    \
    F(heif_image_handle_get_thumbnail)                                                                                 \
    F(heif_image_handle_get_width)                                                                                     \
    F(heif_image_handle_has_alpha_channel)                                                                             \
    F(heif_image_handle_is_premultiplied_alpha)                                                                        \
    F(heif_image_handle_release)                                                                                       \
    F(heif_image_release)                                                                                              \
    F(heif_image_set_nclx_color_profile)                                                                               \
    F(heif_image_set_raw_color_profile)                                                                                \
    F(heif_init)                                                                                                       \
    F(heif_nclx_color_profile_alloc)                                                                                   \
    F(heif_nclx_color_profile_free)

// libheif, opened (and its encoder and decoder plugins started) with the first HEIF file a run reads or
// writes: most runs touch none, and libheif with its codecs would otherwise cost every run's start.
struct HeifLibrary {
// Each function KV_HEIF_FUNCTIONS lists becomes a member of the same name, a pointer of that
// function's exact type, null until opened() resolves it. A function is added by adding its name
// to that list alone: the struct's members and the resolving in opened() both come from it.
#define KV_HEIF_FUNCTION(name) decltype(&::name) name = nullptr;
    // opened() resolves these in list order and stops at the first name the library lacks; then
    // initialiseHeif() is false. Callers are meant to reach the members through heif() only after
    // initialiseHeif() returned true.
    KV_HEIF_FUNCTIONS(KV_HEIF_FUNCTION)
#undef KV_HEIF_FUNCTION
};

// Opens and starts libheif once for the process; false when it cannot be opened.
bool initialiseHeif();
// The opened library; only after initialiseHeif() returned true.
const HeifLibrary& heif();

// Deleters for std::unique_ptr over libheif's C objects. std::unique_ptr never calls its deleter
// on a null pointer, so an allocation that gave back null is never passed to a free function.
struct ContextDeleter {
    // Goes through heif(), so it may run only once the library is open. That holds wherever the
    // context came from heif_context_alloc.
    void operator()(heif_context* context) const { heif().heif_context_free(context); }
};
// In encodeHeif the handle is declared after the context and the encoder. Locals are destroyed in
// reverse order, so the handle is released before the context that made it is freed.
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif().heif_image_handle_release(handle); }
};
// heifImageOf and heifYcbcrOf wrap a created image at once. Each later early return, such as a
// failed plane or colour description, therefore releases it without further code.
struct ImageDeleter {
    void operator()(heif_image* image) const { heif().heif_image_release(image); }
};
// Pairs heif_decoding_options_alloc with heif_decoding_options_free, so options held this way are
// freed on every return path.
struct DecodingOptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif().heif_decoding_options_free(options); }
};
// heif_encoding_options_alloc may give null. encodeHeif then passes null to
// heif_context_encode_image through options.get(), and the deleter is never called for it.
struct EncodingOptionsDeleter {
    void operator()(heif_encoding_options* options) const { heif().heif_encoding_options_free(options); }
};
// Releases an encoder from heif_context_get_encoder_for_format. In encodeHeif it is declared after
// the context, so it is released first.
struct EncoderDeleter {
    // The pointer is const-qualified only in the deleter's own call; ownership stays with the
    // unique_ptr, which must be the only owner so that the release runs exactly once.
    void operator()(heif_encoder* encoder) const { heif().heif_encoder_release(encoder); }
};

} // namespace kv::images
