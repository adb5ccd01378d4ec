<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
    <context>
        <name>Kestrovane</name>
        <message id="PNG, JPEG, HEIC, HEIF, WebP">
            <source>PNG, JPEG, HEIC, HEIF, WebP</source>
            <translation>PNG, JPEG, HEIC, HEIF, WebP</translation>
        </message>
        <message id="PNG, JPEG, HEIC, WebP, TIFF, BMP, SVG, ICO">
            <source>PNG, JPEG, HEIC, WebP, TIFF, BMP, SVG, ICO</source>
            <translation>PNG, JPEG, HEIC, WebP, TIFF, BMP, SVG, ICO</translation>
        </message>
        <message id="about_copyright">
            <source>about_copyright</source>
            <translation>Free software under the MIT licence.</translation>
        </message>
        <message id="about_description">
            <source>about_description</source>
            <translation>A toolbox for everyday file work: compress, convert and resize images, rename files in bulk and generate placeholder files.</translation>
        </message>
        <message id="about_version">
            <source>about_version</source>
            <translation>Version</translation>
        </message>
        <message id="about_window_title">
            <source>about_window_title</source>
            <translation>About Kestrovane</translation>
        </message>
        <message id="action_copy">
            <source>action_copy</source>
            <translation>Copy</translation>
        </message>
        <message id="action_drag_to_export">
            <source>action_drag_to_export</source>
            <translation>Drag to export the compressed file</translation>
        </message>
        <message id="action_preview">
            <source>action_preview</source>
            <translation>Preview</translation>
        </message>
        <message id="action_reveal_in_finder">
            <source>action_reveal_in_finder</source>
            <translation>Show in Folder</translation>
        </message>
        <message id="action_show_failure">
            <source>action_show_failure</source>
            <translation>Show Why It Failed</translation>
        </message>
        <message id="app_running_without_answer">
            <source>app_running_without_answer</source>
            <translation>Kestrovane is already running but does not answer. Nothing was changed. Switch to its window, or end it if it no longer responds, and then start Kestrovane again.</translation>
        </message>
        <message id="batch_rename">
            <source>batch_rename</source>
            <translation>Batch Rename</translation>
        </message>
        <message id="button_cancel">
            <source>button_cancel</source>
            <translation>Cancel</translation>
        </message>
        <message id="button_close">
            <source>button_close</source>
            <translation>Close</translation>
        </message>
        <message id="button_done">
            <source>button_done</source>
            <translation>Done</translation>
        </message>
        <message id="clear_all_confirmation_button">
            <source>clear_all_confirmation_button</source>
            <translation>Clear All</translation>
        </message>
        <message id="clear_all_confirmation_message">
            <source>clear_all_confirmation_message</source>
            <translation>All files will be removed from the list. This cannot be undone.</translation>
        </message>
        <message id="clear_all_confirmation_title">
            <source>clear_all_confirmation_title</source>
            <translation>Clear All Files?</translation>
        </message>
        <message id="compress_empty_message">
            <source>compress_empty_message</source>
            <translation>PNG, JPEG, HEIC, HEIF and WebP files are compressed as soon as they are added.</translation>
        </message>
        <message id="compress_empty_title">
            <source>compress_empty_title</source>
            <translation>Drop images here</translation>
        </message>
        <message id="compress_kept_original">
            <source>compress_kept_original</source>
            <translation>Already as small as this quality allows: the original's picture was kept as it was, without its metadata.</translation>
        </message>
        <message id="config_output_folder_clear">
            <source>config_output_folder_clear</source>
            <translation>Use the default folder</translation>
        </message>
        <message id="config_output_folder_default">
            <source>config_output_folder_default</source>
            <translation>Default folder (Documents/Kestrovane)</translation>
        </message>
        <message id="config_output_folder_label">
            <source>config_output_folder_label</source>
            <translation>Output Folder</translation>
        </message>
        <message id="config_output_folder_picker_button">
            <source>config_output_folder_picker_button</source>
            <translation>Choose</translation>
        </message>
        <message id="config_output_folder_picker_title">
            <source>config_output_folder_picker_title</source>
            <translation>Choose Output Folder</translation>
        </message>
        <message id="config_output_folder_replace_mode">
            <source>config_output_folder_replace_mode</source>
            <translation>Results replace the original files.</translation>
        </message>
        <message id="config_quality_high">
            <source>config_quality_high</source>
            <translation>Better quality</translation>
        </message>
        <message id="config_quality_label">
            <source>config_quality_label</source>
            <translation>Quality</translation>
        </message>
        <message id="config_quality_low">
            <source>config_quality_low</source>
            <translation>Smaller file</translation>
        </message>
        <message id="config_quality_value">
            <source>config_quality_value</source>
            <translation>%1%</translation>
        </message>
        <message id="config_replace_original_description">
            <source>config_replace_original_description</source>
            <translation>Overwrite the original files with the results</translation>
        </message>
        <message id="config_replace_original_label">
            <source>config_replace_original_label</source>
            <translation>Replace Original</translation>
        </message>
        <message id="converter_convert_all">
            <source>converter_convert_all</source>
            <translation>Convert All</translation>
        </message>
        <message id="converter_drag_to_export">
            <source>converter_drag_to_export</source>
            <translation>Drag to export the converted file</translation>
        </message>
        <message id="converter_empty_message">
            <source>converter_empty_message</source>
            <translation>PNG, JPEG, HEIC, TIFF, WebP, BMP, SVG and ICO files are converted as soon as they are added.</translation>
        </message>
        <message id="converter_empty_title">
            <source>converter_empty_title</source>
            <translation>Drop images here</translation>
        </message>
        <message id="converter_format_bmp">
            <source>converter_format_bmp</source>
            <translation>BMP</translation>
        </message>
        <message id="converter_format_heic">
            <source>converter_format_heic</source>
            <translation>HEIC</translation>
        </message>
        <message id="converter_format_ico">
            <source>converter_format_ico</source>
            <translation>ICO</translation>
        </message>
        <message id="converter_format_jpeg">
            <source>converter_format_jpeg</source>
            <translation>JPEG</translation>
        </message>
        <message id="converter_format_png">
            <source>converter_format_png</source>
            <translation>PNG</translation>
        </message>
        <message id="converter_format_svg">
            <source>converter_format_svg</source>
            <translation>SVG</translation>
        </message>
        <message id="converter_format_tiff">
            <source>converter_format_tiff</source>
            <translation>TIFF</translation>
        </message>
        <message id="converter_format_webp">
            <source>converter_format_webp</source>
            <translation>WebP</translation>
        </message>
        <message id="converter_preserve_metadata">
            <source>converter_preserve_metadata</source>
            <translation>Preserve Metadata</translation>
        </message>
        <message id="converter_preserve_metadata_description">
            <source>converter_preserve_metadata_description</source>
            <translation>Keep EXIF, TIFF and GPS data where the format holds it</translation>
        </message>
        <message id="converter_quality_label">
            <source>converter_quality_label</source>
            <translation>Quality</translation>
        </message>
        <message id="converter_target_format">
            <source>converter_target_format</source>
            <translation>Target Format</translation>
        </message>
        <message id="dummy_background_color_label">
            <source>dummy_background_color_label</source>
            <translation>Background Color</translation>
        </message>
        <message id="dummy_batch_progress">
            <source>dummy_batch_progress</source>
            <translation>Generating file %1 of %2</translation>
        </message>
        <message id="dummy_clear_all_confirmation_message">
            <source>dummy_clear_all_confirmation_message</source>
            <translation>This deletes %1 generated files from disk and empties the list. This cannot be undone.</translation>
        </message>
        <message id="dummy_clear_all_confirmation_message_none">
            <source>dummy_clear_all_confirmation_message_none</source>
            <translation>None of the listed files is on disk any more. This empties the list.</translation>
        </message>
        <message id="dummy_clear_all_confirmation_message_one">
            <source>dummy_clear_all_confirmation_message_one</source>
            <translation>This deletes 1 generated file from disk and empties the list. This cannot be undone.</translation>
        </message>
        <message id="dummy_clear_all_tooltip">
            <source>dummy_clear_all_tooltip</source>
            <translation>Delete the generated files from disk and empty the list</translation>
        </message>
        <message id="dummy_dimensions_label">
            <source>dummy_dimensions_label</source>
            <translation>Dimensions</translation>
        </message>
        <message id="dummy_document_format_csv">
            <source>dummy_document_format_csv</source>
            <translation>CSV</translation>
        </message>
        <message id="dummy_document_format_docx">
            <source>dummy_document_format_docx</source>
            <translation>DOCX</translation>
        </message>
        <message id="dummy_document_format_json">
            <source>dummy_document_format_json</source>
            <translation>JSON</translation>
        </message>
        <message id="dummy_document_format_label">
            <source>dummy_document_format_label</source>
            <translation>Document Format</translation>
        </message>
        <message id="dummy_document_format_pdf">
            <source>dummy_document_format_pdf</source>
            <translation>PDF</translation>
        </message>
        <message id="dummy_document_format_txt">
            <source>dummy_document_format_txt</source>
            <translation>TXT</translation>
        </message>
        <message id="dummy_drag_to_export">
            <source>dummy_drag_to_export</source>
            <translation>Drag to export the generated file</translation>
        </message>
        <message id="dummy_empty_message">
            <source>dummy_empty_message</source>
            <translation>Choose what to make in the settings panel, then press Generate.</translation>
        </message>
        <message id="dummy_empty_title">
            <source>dummy_empty_title</source>
            <translation>No Generated Files</translation>
        </message>
        <message id="dummy_file_generator">
            <source>dummy_file_generator</source>
            <translation>Dummy File Generator</translation>
        </message>
        <message id="dummy_file_size_label">
            <source>dummy_file_size_label</source>
            <translation>File Size</translation>
        </message>
        <message id="dummy_file_type_label">
            <source>dummy_file_type_label</source>
            <translation>File Type</translation>
        </message>
        <message id="dummy_generate">
            <source>dummy_generate</source>
            <translation>Generate</translation>
        </message>
        <message id="dummy_generate_tooltip">
            <source>dummy_generate_tooltip</source>
            <translation>Generate files with the current settings</translation>
        </message>
        <message id="dummy_image_format_label">
            <source>dummy_image_format_label</source>
            <translation>Image Format</translation>
        </message>
        <message id="dummy_invalid_docx_size_hint">
            <source>dummy_invalid_docx_size_hint</source>
            <translation>A DOCX document needs at least 3 KB: enter a size from %1 to 1,000 %2.</translation>
        </message>
        <message id="dummy_invalid_height_hint">
            <source>dummy_invalid_height_hint</source>
            <translation>Enter a height from 1 to 10,000 px.</translation>
        </message>
        <message id="dummy_invalid_number_of_files_hint">
            <source>dummy_invalid_number_of_files_hint</source>
            <translation>Enter a number of files from 1 to 9,999.</translation>
        </message>
        <message id="dummy_invalid_rows_hint">
            <source>dummy_invalid_rows_hint</source>
            <translation>Enter a number of rows from 1 to 1,000,000.</translation>
        </message>
        <message id="dummy_invalid_size_hint">
            <source>dummy_invalid_size_hint</source>
            <translation>Enter a size from 1 to 1,000 %1.</translation>
        </message>
        <message id="dummy_invalid_width_hint">
            <source>dummy_invalid_width_hint</source>
            <translation>Enter a width from 1 to 10,000 px.</translation>
        </message>
        <message id="dummy_number_files_label">
            <source>dummy_number_files_label</source>
            <translation>Number of Files</translation>
        </message>
        <message id="dummy_number_of_rows_label">
            <source>dummy_number_of_rows_label</source>
            <translation>Number of Rows</translation>
        </message>
        <message id="dummy_type_document">
            <source>dummy_type_document</source>
            <translation>Document</translation>
        </message>
        <message id="dummy_type_image">
            <source>dummy_type_image</source>
            <translation>Image</translation>
        </message>
        <message id="duration_minutes">
            <source>duration_minutes</source>
            <translation>%1 min</translation>
        </message>
        <message id="duration_seconds">
            <source>duration_seconds</source>
            <translation>%1 s</translation>
        </message>
        <message id="empty_state_support_label">
            <source>empty_state_support_label</source>
            <translation>Supported formats</translation>
        </message>
        <message id="error_cannot_convert_format">
            <source>error_cannot_convert_format</source>
            <translation>The image cannot be converted to this format.</translation>
        </message>
        <message id="error_cannot_create_destination_data">
            <source>error_cannot_create_destination_data</source>
            <translation>The output could not be prepared.</translation>
        </message>
        <message id="error_cannot_create_image_destination">
            <source>error_cannot_create_image_destination</source>
            <translation>No encoder is available for the output format.</translation>
        </message>
        <message id="error_cannot_create_output">
            <source>error_cannot_create_output</source>
            <translation>No output file was produced.</translation>
        </message>
        <message id="error_cannot_read_image">
            <source>error_cannot_read_image</source>
            <translation>The image could not be read.</translation>
        </message>
        <message id="error_cannot_render_svg">
            <source>error_cannot_render_svg</source>
            <translation>The SVG file could not be rendered.</translation>
        </message>
        <message id="error_changed_while_compressing">
            <source>error_changed_while_compressing</source>
            <translation>The file changed while it was being compressed.</translation>
        </message>
        <message id="error_changed_while_converting">
            <source>error_changed_while_converting</source>
            <translation>The file changed while it was being converted.</translation>
        </message>
        <message id="error_dummy_cannot_create_image">
            <source>error_dummy_cannot_create_image</source>
            <translation>The image could not be created.</translation>
        </message>
        <message id="error_dummy_cannot_create_text_file">
            <source>error_dummy_cannot_create_text_file</source>
            <translation>The file could not be created.</translation>
        </message>
        <message id="error_dummy_cannot_read_file">
            <source>error_dummy_cannot_read_file</source>
            <translation>The generated file could not be read.</translation>
        </message>
        <message id="error_dummy_cannot_save_image">
            <source>error_dummy_cannot_save_image</source>
            <translation>The image could not be saved.</translation>
        </message>
        <message id="error_dummy_cannot_write_text_file">
            <source>error_dummy_cannot_write_text_file</source>
            <translation>The file could not be written.</translation>
        </message>
        <message id="error_dummy_invalid_dimensions">
            <source>error_dummy_invalid_dimensions</source>
            <translation>The width and height must each be between 1 and 10,000 pixels.</translation>
        </message>
        <message id="error_dummy_invalid_rows">
            <source>error_dummy_invalid_rows</source>
            <translation>The number of rows must be from 1 to 1,000,000.</translation>
        </message>
        <message id="error_dummy_invalid_size">
            <source>error_dummy_invalid_size</source>
            <translation>The file size or row count is missing or out of range.</translation>
        </message>
        <message id="error_dummy_no_free_number">
            <source>error_dummy_no_free_number</source>
            <translation>No free file number is left for this name.</translation>
        </message>
        <message id="error_dummy_outcome_unknown">
            <source>error_dummy_outcome_unknown</source>
            <translation>The generator stopped before it recorded this file; the file at its name may not be the one it wrote.</translation>
        </message>
        <message id="error_dummy_reason_docx_minimum">
            <source>error_dummy_reason_docx_minimum</source>
            <translation>A DOCX document needs at least %1 bytes.</translation>
        </message>
        <message id="error_dummy_reason_no_fields">
            <source>error_dummy_reason_no_fields</source>
            <translation>The schema has no fields.</translation>
        </message>
        <message id="error_dummy_reason_rows">
            <source>error_dummy_reason_rows</source>
            <translation>The row count must be from 1 to %1.</translation>
        </message>
        <message id="error_dummy_reason_size">
            <source>error_dummy_reason_size</source>
            <translation>The size must be from 1 to %1 bytes.</translation>
        </message>
        <message id="error_dummy_target_size_too_small">
            <source>error_dummy_target_size_too_small</source>
            <translation>The target size is too small for this document format.</translation>
        </message>
        <message id="error_dummy_template_not_found">
            <source>error_dummy_template_not_found</source>
            <translation>The document template could not be built.</translation>
        </message>
        <message id="error_failed_to_finalize">
            <source>error_failed_to_finalize</source>
            <translation>The image could not be written.</translation>
        </message>
        <message id="error_format_not_compressed">
            <source>error_format_not_compressed</source>
            <translation>Images of this format are not compressed.</translation>
        </message>
        <message id="error_invalid_input">
            <source>error_invalid_input</source>
            <translation>The input is not valid.</translation>
        </message>
        <message id="error_mozjpeg_failed">
            <source>error_mozjpeg_failed</source>
            <translation>The JPEG could not be recompressed.</translation>
        </message>
        <message id="error_mozjpeg_not_found">
            <source>error_mozjpeg_not_found</source>
            <translation>The JPEG encoder is missing.</translation>
        </message>
        <message id="error_multiframe_not_supported">
            <source>error_multiframe_not_supported</source>
            <translation>Animated, multi-page and multi-size images are not supported: only the first frame, page or size would be kept.</translation>
        </message>
        <message id="error_output_exists">
            <source>error_output_exists</source>
            <translation>A file named %1 is already there, so nothing was replaced and the original was kept.</translation>
        </message>
        <message id="error_pngquant_failed">
            <source>error_pngquant_failed</source>
            <translation>pngquant could not compress the image.</translation>
        </message>
        <message id="error_pngquant_file_too_large">
            <source>error_pngquant_file_too_large</source>
            <translation>The compressed file would be larger than the original.</translation>
        </message>
        <message id="error_pngquant_not_found">
            <source>error_pngquant_not_found</source>
            <translation>The pngquant tool is missing.</translation>
        </message>
        <message id="error_pngquant_quality_too_low">
            <source>error_pngquant_quality_too_low</source>
            <translation>This image has too many colours to reach this quality as a smaller PNG; the original was kept. Lower the quality to compress it further.</translation>
        </message>
        <message id="error_rename_cut_short">
            <source>error_rename_cut_short</source>
            <translation>Renaming "%1" to "%2" was cut short when Kestrovane stopped, and the file is under neither name now.</translation>
        </message>
        <message id="error_rename_cut_short_parked">
            <source>error_rename_cut_short_parked</source>
            <translation>Renaming "%1" to "%2" was cut short when Kestrovane stopped, and the file could not be given either name again (%3). It is in the same folder under the name "%4".</translation>
        </message>
        <message id="error_rename_duplicate_name">
            <source>error_rename_duplicate_name</source>
            <translation>Another file already has this name.</translation>
        </message>
        <message id="error_rename_file_in_use">
            <source>error_rename_file_in_use</source>
            <translation>The file is in use.</translation>
        </message>
        <message id="error_rename_file_not_found">
            <source>error_rename_file_not_found</source>
            <translation>The file could not be found.</translation>
        </message>
        <message id="error_rename_invalid_file_name">
            <source>error_rename_invalid_file_name</source>
            <translation>The new name is not a valid file name.</translation>
        </message>
        <message id="error_rename_invalid_index">
            <source>error_rename_invalid_index</source>
            <translation>The new name is not ready yet. Try again.</translation>
        </message>
        <message id="error_rename_permission_denied">
            <source>error_rename_permission_denied</source>
            <translation>Permission denied: the file cannot be renamed here.</translation>
        </message>
        <message id="error_rename_unknown">
            <source>error_rename_unknown</source>
            <translation>Rename failed: %1</translation>
        </message>
        <message id="error_stopped_twice_while_working">
            <source>error_stopped_twice_while_working</source>
            <translation>Kestrovane crashed twice in a row while working on "%1", so it was not worked on again at the next start. Run it again to retry.</translation>
        </message>
        <message id="error_temporary_folder_full">
            <source>error_temporary_folder_full</source>
            <translation>There is no space left in the temporary folder (%1).</translation>
        </message>
        <message id="error_unknown">
            <source>error_unknown</source>
            <translation>An unknown error occurred.</translation>
        </message>
        <message id="error_unsupported_format">
            <source>error_unsupported_format</source>
            <translation>This format is not supported.</translation>
        </message>
        <message id="error_vtracer_failed">
            <source>error_vtracer_failed</source>
            <translation>Tracing the image into SVG failed.</translation>
        </message>
        <message id="error_vtracer_not_found">
            <source>error_vtracer_not_found</source>
            <translation>The vtracer tool is missing.</translation>
        </message>
        <message id="failure_window_title">
            <source>failure_window_title</source>
            <translation>Why It Failed</translation>
        </message>
        <message id="file_picker_supported_images">
            <source>file_picker_supported_images</source>
            <translation>Supported images</translation>
        </message>
        <message id="image_compress">
            <source>image_compress</source>
            <translation>Image Compress</translation>
        </message>
        <message id="image_converter">
            <source>image_converter</source>
            <translation>Image Converter</translation>
        </message>
        <message id="image_resize">
            <source>image_resize</source>
            <translation>Image Resize</translation>
        </message>
        <message id="menu_close_window">
            <source>menu_close_window</source>
            <translation>Close Window</translation>
        </message>
        <message id="menu_file">
            <source>menu_file</source>
            <translation>File</translation>
        </message>
        <message id="menu_help">
            <source>menu_help</source>
            <translation>Help</translation>
        </message>
        <message id="menu_new_window">
            <source>menu_new_window</source>
            <translation>New Window</translation>
        </message>
        <message id="menu_quit">
            <source>menu_quit</source>
            <translation>Quit</translation>
        </message>
        <message id="preview_after">
            <source>preview_after</source>
            <translation>After</translation>
        </message>
        <message id="preview_before">
            <source>preview_before</source>
            <translation>Before</translation>
        </message>
        <message id="preview_title">
            <source>preview_title</source>
            <translation>Preview</translation>
        </message>
        <message id="reason_bmp_64_bit_not_read">
            <source>reason_bmp_64_bit_not_read</source>
            <translation>Its pixels are stored as 64-bit deep colour (four 16-bit channels of linear light), a kind of BMP this app does not read.</translation>
        </message>
        <message id="reason_bmp_compression_not_read">
            <source>reason_bmp_compression_not_read</source>
            <translation>Its pixels are stored with a compression this app does not read (a JPEG or PNG inside the BMP, or an OS/2 coding).</translation>
        </message>
        <message id="reason_camera_raw_content">
            <source>reason_camera_raw_content</source>
            <translation>It is a camera raw photo (DNG). This app does not develop raw photos: what it could read of the file is only the small preview stored beside the photo, so the file was left as it is.</translation>
        </message>
        <message id="reason_camera_raw_named">
            <source>reason_camera_raw_named</source>
            <translation>“%1” is a camera raw photo (%2). This app does not develop raw photos: what it could read of the file is only the small preview stored beside the photo, so the file was left as it is.</translation>
        </message>
        <message id="reason_changed_file_gone">
            <source>reason_changed_file_gone</source>
            <translation>“%1” is no longer there: it was moved or deleted, so what was made of it was not kept.</translation>
        </message>
        <message id="reason_changed_file_left">
            <source>reason_changed_file_left</source>
            <translation>“%1” was left as it is now, and what was made of its earlier content was not kept.</translation>
        </message>
        <message id="reason_content_not_as_named">
            <source>reason_content_not_as_named</source>
            <translation>Its content is in the %1 format, not in the %2 format its name says.</translation>
        </message>
        <message id="reason_damaged_data">
            <source>reason_damaged_data</source>
            <translation>Its image data is damaged or incomplete.</translation>
        </message>
        <message id="reason_damaged_header">
            <source>reason_damaged_header</source>
            <translation>Its header is damaged or incomplete.</translation>
        </message>
        <message id="reason_dangling_link">
            <source>reason_dangling_link</source>
            <translation>“%1” is a symbolic link to “%2”, which does not exist.</translation>
        </message>
        <message id="reason_data_ends_early">
            <source>reason_data_ends_early</source>
            <translation>The file ends before its image does: it is incomplete, as a download or a copy cut short leaves it.</translation>
        </message>
        <message id="reason_drawing_ended_from_outside">
            <source>reason_drawing_ended_from_outside</source>
            <translation>It was not drawn: svgrender, the program that draws SVG files, was ended from outside %2 times (%1).</translation>
        </message>
        <message id="reason_drawing_needs_more_memory">
            <source>reason_drawing_needs_more_memory</source>
            <translation>Drawing it needs more memory than Kestrovane may use for pictures (%1).</translation>
        </message>
        <message id="reason_drawing_over_data_limit">
            <source>reason_drawing_over_data_limit</source>
            <translation>Drawing it needs more memory than Kestrovane may use here: the system limits its data size to %1 (ulimit -d).</translation>
        </message>
        <message id="reason_drawing_refused_librsvg_says">
            <source>reason_drawing_refused_librsvg_says</source>
            <translation>It could not be drawn: librsvg, which draws SVG files, says: %1.</translation>
        </message>
        <message id="reason_drawing_stopped">
            <source>reason_drawing_stopped</source>
            <translation>It could not be drawn: librsvg, which draws SVG files, stopped on it.</translation>
        </message>
        <message id="reason_file_too_large">
            <source>reason_file_too_large</source>
            <translation>“%1” is %2; files larger than %3 are not read.</translation>
        </message>
        <message id="reason_format_not_compressed">
            <source>reason_format_not_compressed</source>
            <translation>Its content is in the %1 format; this tool compresses PNG, JPEG, WebP, HEIC, HEIF, TIFF and BMP images, each in its own format.</translation>
        </message>
        <message id="reason_format_too_large">
            <source>reason_format_too_large</source>
            <translation>%1 images can be at most %2 pixels on a side; this one is %3 × %4 pixels.</translation>
        </message>
        <message id="reason_format_too_long">
            <source>reason_format_too_long</source>
            <translation>%1 images less than %2 pixels on a side can be at most %3 pixels on the other; this one is %4 × %5 pixels.</translation>
        </message>
        <message id="reason_gif_no_image">
            <source>reason_gif_no_image</source>
            <translation>It holds no image: the GIF ends after its header without any picture in it.</translation>
        </message>
        <message id="reason_heif_coding_not_decoded">
            <source>reason_heif_coding_not_decoded</source>
            <translation>Its image is coded as “%1”, a coding this app cannot decode.</translation>
        </message>
        <message id="reason_heif_uncompressed">
            <source>reason_heif_uncompressed</source>
            <translation>Its image is stored uncompressed or with a general-purpose compression (“unci”), which this app cannot decode.</translation>
        </message>
        <message id="reason_is_device">
            <source>reason_is_device</source>
            <translation>“%1” is a device, not a file.</translation>
        </message>
        <message id="reason_is_fifo">
            <source>reason_is_fifo</source>
            <translation>“%1” is a FIFO (named pipe), not a file.</translation>
        </message>
        <message id="reason_is_folder">
            <source>reason_is_folder</source>
            <translation>“%1” is a folder, not a file.</translation>
        </message>
        <message id="reason_is_socket">
            <source>reason_is_socket</source>
            <translation>“%1” is a socket, not a file.</translation>
        </message>
        <message id="reason_metadata_not_removed">
            <source>reason_metadata_not_removed</source>
            <translation>No smaller file came out, and the original could not be kept without its metadata: its parts are not laid out as its format lays them out.</translation>
        </message>
        <message id="reason_name_not_utf8">
            <source>reason_name_not_utf8</source>
            <translation>It keeps bytes of the old name that are not UTF-8, and this drive takes only names in UTF-8.</translation>
        </message>
        <message id="reason_name_too_long">
            <source>reason_name_too_long</source>
            <translation>It is %1 bytes long; a file name can be at most %2 bytes.</translation>
        </message>
        <message id="reason_not_a_drawing">
            <source>reason_not_a_drawing</source>
            <translation>Its content is not an SVG drawing that can be read.</translation>
        </message>
        <message id="reason_not_a_drawing_librsvg_says">
            <source>reason_not_a_drawing_librsvg_says</source>
            <translation>Its content is not an SVG drawing that can be read. librsvg, which reads SVG files, says: %1.</translation>
        </message>
        <message id="reason_not_an_image">
            <source>reason_not_an_image</source>
            <translation>Its content is not an image in a format this app reads.</translation>
        </message>
        <message id="reason_over_pixel_limits">
            <source>reason_over_pixel_limits</source>
            <translation>It is %1 × %2 pixels; images are read up to %3 pixels on a side and %4 pixels in all (16,384 × 16,384).</translation>
        </message>
        <message id="reason_pngquant_not_written">
            <source>reason_pngquant_not_written</source>
            <translation>pngquant could not write its result.</translation>
        </message>
        <message id="reason_pngquant_out_of_memory">
            <source>reason_pngquant_out_of_memory</source>
            <translation>pngquant ran out of memory.</translation>
        </message>
        <message id="reason_pngquant_own_error">
            <source>reason_pngquant_own_error</source>
            <translation>pngquant stopped on an error of its own.</translation>
        </message>
        <message id="reason_pngquant_reading_refused">
            <source>reason_pngquant_reading_refused</source>
            <translation>pngquant's PNG reader could not read the picture.</translation>
        </message>
        <message id="reason_program_crashed">
            <source>reason_program_crashed</source>
            <translation>%1 stopped unexpectedly.</translation>
        </message>
        <message id="reason_program_not_started">
            <source>reason_program_not_started</source>
            <translation>%1 could not be started: %2.</translation>
        </message>
        <message id="reason_program_over_processor_time">
            <source>reason_program_over_processor_time</source>
            <translation>%1 was stopped after using %2 of processor time.</translation>
        </message>
        <message id="reason_program_status">
            <source>reason_program_status</source>
            <translation>%1 ended with status %2.</translation>
        </message>
        <message id="reason_program_stopped_quitting">
            <source>reason_program_stopped_quitting</source>
            <translation>%1 stopped: quitting.</translation>
        </message>
        <message id="reason_program_timed_out">
            <source>reason_program_timed_out</source>
            <translation>%1 was stopped after running for %2.</translation>
        </message>
        <message id="reason_rename_left_parked">
            <source>reason_rename_left_parked</source>
            <translation>"%1" could not be given its name again (%2). It is in the same folder under the name "%3".</translation>
        </message>
        <message id="reason_stopped_quitting">
            <source>reason_stopped_quitting</source>
            <translation>Stopped: quitting.</translation>
        </message>
        <message id="reason_symlink_loop">
            <source>reason_symlink_loop</source>
            <translation>“%1” is a symbolic link that leads back to itself (a loop of links).</translation>
        </message>
        <message id="reason_system">
            <source>reason_system</source>
            <translation>“%1”: %2.</translation>
        </message>
        <message id="reason_temporary_folder">
            <source>reason_temporary_folder</source>
            <translation>The temporary folder %1 cannot be written: %2.</translation>
        </message>
        <message id="reason_tiff_preview_first">
            <source>reason_tiff_preview_first</source>
            <translation>Its first image (%1 × %2 pixels) is only a reduced-resolution preview: the picture itself lies in another part of the file, which this app does not read, so the file was left as it is.</translation>
        </message>
        <message id="rename_custom_text">
            <source>rename_custom_text</source>
            <translation>Custom Text</translation>
        </message>
        <message id="rename_custom_text_placeholder">
            <source>rename_custom_text_placeholder</source>
            <translation>Text after the date</translation>
        </message>
        <message id="rename_date_format">
            <source>rename_date_format</source>
            <translation>Date Format</translation>
        </message>
        <message id="rename_duplicate_names_warning">
            <source>rename_duplicate_names_warning</source>
            <translation>Some files would get the same name.</translation>
        </message>
        <message id="rename_duplicate_warning">
            <source>rename_duplicate_warning</source>
            <translation>Another file would get this name too</translation>
        </message>
        <message id="rename_empty_message">
            <source>rename_empty_message</source>
            <translation>Files of every kind can be renamed together. Choose how in the settings panel.</translation>
        </message>
        <message id="rename_empty_title">
            <source>rename_empty_title</source>
            <translation>Drop files here</translation>
        </message>
        <message id="rename_include_index">
            <source>rename_include_index</source>
            <translation>Numbering starts at</translation>
        </message>
        <message id="rename_invalid_padding_hint">
            <source>rename_invalid_padding_hint</source>
            <translation>Enter a number of digits from 1 to 10.</translation>
        </message>
        <message id="rename_invalid_start_number_hint">
            <source>rename_invalid_start_number_hint</source>
            <translation>Enter a start number from 1 to 9,999.</translation>
        </message>
        <message id="rename_new_name_too_long">
            <source>rename_new_name_too_long</source>
            <translation>Too long for the file system: %1 bytes, at most %2.</translation>
        </message>
        <message id="rename_no_files_added">
            <source>rename_no_files_added</source>
            <translation>No files added yet</translation>
        </message>
        <message id="rename_no_names_until_numbers_fixed">
            <source>rename_no_names_until_numbers_fixed</source>
            <translation>No new names until the numbers above are set right.</translation>
        </message>
        <message id="rename_original_name_hint">
            <source>rename_original_name_hint</source>
            <translation>Each file keeps its name; the prefix and suffix are added around it.</translation>
        </message>
        <message id="rename_padding">
            <source>rename_padding</source>
            <translation>Digits</translation>
        </message>
        <message id="rename_pattern_date">
            <source>rename_pattern_date</source>
            <translation>Date</translation>
        </message>
        <message id="rename_pattern_label">
            <source>rename_pattern_label</source>
            <translation>Naming Pattern</translation>
        </message>
        <message id="rename_pattern_original_name">
            <source>rename_pattern_original_name</source>
            <translation>Original Name</translation>
        </message>
        <message id="rename_pattern_sequence">
            <source>rename_pattern_sequence</source>
            <translation>Sequence</translation>
        </message>
        <message id="rename_pattern_template">
            <source>rename_pattern_template</source>
            <translation>Template</translation>
        </message>
        <message id="rename_prefix">
            <source>rename_prefix</source>
            <translation>Prefix</translation>
        </message>
        <message id="rename_prefix_placeholder">
            <source>rename_prefix_placeholder</source>
            <translation>Text before the name</translation>
        </message>
        <message id="rename_preview_example">
            <source>rename_preview_example</source>
            <translation>Example</translation>
        </message>
        <message id="rename_preview_new">
            <source>rename_preview_new</source>
            <translation>New Name</translation>
        </message>
        <message id="rename_preview_new_name">
            <source>rename_preview_new_name</source>
            <translation>New Name</translation>
        </message>
        <message id="rename_preview_original">
            <source>rename_preview_original</source>
            <translation>Current Name</translation>
        </message>
        <message id="rename_preview_title">
            <source>rename_preview_title</source>
            <translation>Rename Preview</translation>
        </message>
        <message id="rename_rename_all">
            <source>rename_rename_all</source>
            <translation>Rename All</translation>
        </message>
        <message id="rename_rename_all_tooltip">
            <source>rename_rename_all_tooltip</source>
            <translation>Rename every listed file to its new name</translation>
        </message>
        <message id="rename_start_number">
            <source>rename_start_number</source>
            <translation>Start Number</translation>
        </message>
        <message id="rename_suffix">
            <source>rename_suffix</source>
            <translation>Suffix</translation>
        </message>
        <message id="rename_suffix_placeholder">
            <source>rename_suffix_placeholder</source>
            <translation>Text after the name</translation>
        </message>
        <message id="rename_template_autocomplete_hint">
            <source>rename_template_autocomplete_hint</source>
            <translation>Type { to choose a placeholder.</translation>
        </message>
        <message id="rename_template_example_date_index">
            <source>rename_template_example_date_index</source>
            <translation>Today's date and a running number</translation>
        </message>
        <message id="rename_template_example_dimensions_date_index">
            <source>rename_template_example_dimensions_date_index</source>
            <translation>Image size, creation date and a running number</translation>
        </message>
        <message id="rename_template_example_name_dimensions">
            <source>rename_template_example_name_dimensions</source>
            <translation>The original name followed by width and height</translation>
        </message>
        <message id="rename_template_examples_title">
            <source>rename_template_examples_title</source>
            <translation>Examples</translation>
        </message>
        <message id="rename_template_extracting_metadata">
            <source>rename_template_extracting_metadata</source>
            <translation>Reading image details…</translation>
        </message>
        <message id="rename_template_image_placeholders">
            <source>rename_template_image_placeholders</source>
            <translation>Image Details</translation>
        </message>
        <message id="rename_template_metadata_hint">
            <source>rename_template_metadata_hint</source>
            <translation>Show every placeholder a template can use</translation>
        </message>
        <message id="rename_template_metadata_placeholders">
            <source>rename_template_metadata_placeholders</source>
            <translation>File Details</translation>
        </message>
        <message id="rename_template_other_placeholders">
            <source>rename_template_other_placeholders</source>
            <translation>Other Placeholders</translation>
        </message>
        <message id="rename_template_placeholder">
            <source>rename_template_placeholder</source>
            <translation>For example IMG_{index}_{date}</translation>
        </message>
        <message id="rename_template_placeholder_creation_date">
            <source>rename_template_placeholder_creation_date</source>
            <translation>Date the photo was taken (or the file created)</translation>
        </message>
        <message id="rename_template_placeholder_date">
            <source>rename_template_placeholder_date</source>
            <translation>Today's date</translation>
        </message>
        <message id="rename_template_placeholder_dimensions">
            <source>rename_template_placeholder_dimensions</source>
            <translation>Width x height, e.g. 1920x1080</translation>
        </message>
        <message id="rename_template_placeholder_ext">
            <source>rename_template_placeholder_ext</source>
            <translation>File extension without the dot</translation>
        </message>
        <message id="rename_template_placeholder_file_size">
            <source>rename_template_placeholder_file_size</source>
            <translation>File size, e.g. 2.3MB</translation>
        </message>
        <message id="rename_template_placeholder_height">
            <source>rename_template_placeholder_height</source>
            <translation>Image height in pixels</translation>
        </message>
        <message id="rename_template_placeholder_index">
            <source>rename_template_placeholder_index</source>
            <translation>Running number with the chosen start and padding</translation>
        </message>
        <message id="rename_template_placeholder_list">
            <source>rename_template_placeholder_list</source>
            <translation>Template Placeholders</translation>
        </message>
        <message id="rename_template_placeholder_modification_date">
            <source>rename_template_placeholder_modification_date</source>
            <translation>Date the file was last modified</translation>
        </message>
        <message id="rename_template_placeholder_orientation">
            <source>rename_template_placeholder_orientation</source>
            <translation>Orientation: portrait, landscape or square</translation>
        </message>
        <message id="rename_template_placeholder_orientation_short">
            <source>rename_template_placeholder_orientation_short</source>
            <translation>Short orientation: P, L or S</translation>
        </message>
        <message id="rename_template_placeholder_original_name">
            <source>rename_template_placeholder_original_name</source>
            <translation>Original file name without extension</translation>
        </message>
        <message id="rename_template_placeholder_width">
            <source>rename_template_placeholder_width</source>
            <translation>Image width in pixels</translation>
        </message>
        <message id="rename_template_placeholders_dialog_title">
            <source>rename_template_placeholders_dialog_title</source>
            <translation>Template Placeholders</translation>
        </message>
        <message id="rename_template_string">
            <source>rename_template_string</source>
            <translation>Template</translation>
        </message>
        <message id="rename_unusable_names_warning">
            <source>rename_unusable_names_warning</source>
            <translation>Some new names are too long for the file system; their rows say why.</translation>
        </message>
        <message id="resize_add_custom_size">
            <source>resize_add_custom_size</source>
            <translation>Add Custom Size</translation>
        </message>
        <message id="resize_add_size">
            <source>resize_add_size</source>
            <translation>Add Size</translation>
        </message>
        <message id="resize_custom_size_height_placeholder">
            <source>resize_custom_size_height_placeholder</source>
            <translation>Height</translation>
        </message>
        <message id="resize_custom_size_name_placeholder">
            <source>resize_custom_size_name_placeholder</source>
            <translation>Name (e.g. Banner)</translation>
        </message>
        <message id="resize_custom_size_or">
            <source>resize_custom_size_or</source>
            <translation>or</translation>
        </message>
        <message id="resize_custom_size_problem_height">
            <source>resize_custom_size_problem_height</source>
            <translation>Height must be a whole number from 1 to %1 pixels.</translation>
        </message>
        <message id="resize_custom_size_problem_missing">
            <source>resize_custom_size_problem_missing</source>
            <translation>Enter a width, a height or a scale.</translation>
        </message>
        <message id="resize_custom_size_problem_name">
            <source>resize_custom_size_problem_name</source>
            <translation>Enter a name for the size.</translation>
        </message>
        <message id="resize_custom_size_problem_name_unsafe">
            <source>resize_custom_size_problem_name_unsafe</source>
            <translation>The name cannot contain / or \ and cannot be . or ..</translation>
        </message>
        <message id="resize_custom_size_problem_scale">
            <source>resize_custom_size_problem_scale</source>
            <translation>Scale must be a number above 0 and at most %1.</translation>
        </message>
        <message id="resize_custom_size_problem_width">
            <source>resize_custom_size_problem_width</source>
            <translation>Width must be a whole number from 1 to %1 pixels.</translation>
        </message>
        <message id="resize_custom_size_scale_placeholder">
            <source>resize_custom_size_scale_placeholder</source>
            <translation>Scale (e.g. 2)</translation>
        </message>
        <message id="resize_custom_size_width_height_hint">
            <source>resize_custom_size_width_height_hint</source>
            <translation>Leave width or height empty to keep the aspect ratio.</translation>
        </message>
        <message id="resize_custom_size_width_placeholder">
            <source>resize_custom_size_width_placeholder</source>
            <translation>Width</translation>
        </message>
        <message id="resize_dimension_auto">
            <source>resize_dimension_auto</source>
            <translation>Auto</translation>
        </message>
        <message id="resize_empty_message">
            <source>resize_empty_message</source>
            <translation>PNG, JPEG, HEIC, HEIF, TIFF, BMP, WebP and SVG files are resized to every size of the preset as soon as they are added.</translation>
        </message>
        <message id="resize_empty_title">
            <source>resize_empty_title</source>
            <translation>Drop images here</translation>
        </message>
        <message id="resize_error_cannot_create_asset_catalog">
            <source>resize_error_cannot_create_asset_catalog</source>
            <translation>The asset catalog could not be created.</translation>
        </message>
        <message id="resize_error_cannot_create_output_folder">
            <source>resize_error_cannot_create_output_folder</source>
            <translation>The output folder could not be created.</translation>
        </message>
        <message id="resize_error_failed_to_resize">
            <source>resize_error_failed_to_resize</source>
            <translation>The image could not be resized.</translation>
        </message>
        <message id="resize_error_invalid_size">
            <source>resize_error_invalid_size</source>
            <translation>No valid size to make: sizes need a plain name and sides from 1 to 16384 pixels.</translation>
        </message>
        <message id="resize_error_no_custom_sizes">
            <source>resize_error_no_custom_sizes</source>
            <translation>The custom preset has no sizes yet: add a size in the settings, then add the image again.</translation>
        </message>
        <message id="resize_error_sizes_not_made">
            <source>resize_error_sizes_not_made</source>
            <translation>Some sizes could not be made: %1. The other sizes were written.</translation>
        </message>
        <message id="resize_mode_fill">
            <source>resize_mode_fill</source>
            <translation>Fill</translation>
        </message>
        <message id="resize_mode_fit">
            <source>resize_mode_fit</source>
            <translation>Fit</translation>
        </message>
        <message id="resize_mode_stretch">
            <source>resize_mode_stretch</source>
            <translation>Stretch</translation>
        </message>
        <message id="resize_output_format">
            <source>resize_output_format</source>
            <translation>Output Format</translation>
        </message>
        <message id="resize_output_sizes">
            <source>resize_output_sizes</source>
            <translation>Output Sizes</translation>
        </message>
        <message id="resize_output_sizes_count">
            <source>resize_output_sizes_count</source>
            <translation>(%1)</translation>
        </message>
        <message id="resize_preset_android_app_icon">
            <source>resize_preset_android_app_icon</source>
            <translation>Android App Icon</translation>
        </message>
        <message id="resize_preset_android_drawable">
            <source>resize_preset_android_drawable</source>
            <translation>Android Drawable</translation>
        </message>
        <message id="resize_preset_custom">
            <source>resize_preset_custom</source>
            <translation>Custom Sizes</translation>
        </message>
        <message id="resize_preset_ios_app_icon">
            <source>resize_preset_ios_app_icon</source>
            <translation>iOS App Icon</translation>
        </message>
        <message id="resize_preset_ios_image_set">
            <source>resize_preset_ios_image_set</source>
            <translation>iOS Image Set</translation>
        </message>
        <message id="resize_preset_label">
            <source>resize_preset_label</source>
            <translation>Preset</translation>
        </message>
        <message id="resize_preset_macos_app_icon">
            <source>resize_preset_macos_app_icon</source>
            <translation>macOS App Icon</translation>
        </message>
        <message id="resize_preset_web_responsive">
            <source>resize_preset_web_responsive</source>
            <translation>Web Responsive</translation>
        </message>
        <message id="resize_resize_mode_label">
            <source>resize_resize_mode_label</source>
            <translation>Resize Mode</translation>
        </message>
        <message id="resize_title">
            <source>resize_title</source>
            <translation>Image Resize</translation>
        </message>
        <message id="reveal_failed_message">
            <source>reveal_failed_message</source>
            <translation>No file manager could show the folder:
%1</translation>
        </message>
        <message id="reveal_failed_title">
            <source>reveal_failed_title</source>
            <translation>Could Not Show the Folder</translation>
        </message>
        <message id="schema_add_column">
            <source>schema_add_column</source>
            <translation>Add Column</translation>
        </message>
        <message id="schema_add_first_field">
            <source>schema_add_first_field</source>
            <translation>Add First Field</translation>
        </message>
        <message id="schema_config_title">
            <source>schema_config_title</source>
            <translation>Configure Schema</translation>
        </message>
        <message id="schema_default_name">
            <source>schema_default_name</source>
            <translation>Default Schema</translation>
        </message>
        <message id="schema_delete_button">
            <source>schema_delete_button</source>
            <translation>Delete</translation>
        </message>
        <message id="schema_delete_confirm">
            <source>schema_delete_confirm</source>
            <translation>Delete this saved schema?</translation>
        </message>
        <message id="schema_empty_state_description">
            <source>schema_empty_state_description</source>
            <translation>Add fields to define the columns of your CSV or JSON documents.</translation>
        </message>
        <message id="schema_empty_state_title">
            <source>schema_empty_state_title</source>
            <translation>No Fields</translation>
        </message>
        <message id="schema_field_name_placeholder">
            <source>schema_field_name_placeholder</source>
            <translation>Field name</translation>
        </message>
        <message id="schema_field_type_address_building_number">
            <source>schema_field_type_address_building_number</source>
            <translation>Building Number</translation>
        </message>
        <message id="schema_field_type_address_city">
            <source>schema_field_type_address_city</source>
            <translation>City</translation>
        </message>
        <message id="schema_field_type_address_coordinate">
            <source>schema_field_type_address_coordinate</source>
            <translation>Coordinate</translation>
        </message>
        <message id="schema_field_type_address_country">
            <source>schema_field_type_address_country</source>
            <translation>Country</translation>
        </message>
        <message id="schema_field_type_address_country_code">
            <source>schema_field_type_address_country_code</source>
            <translation>Country Code</translation>
        </message>
        <message id="schema_field_type_address_county">
            <source>schema_field_type_address_county</source>
            <translation>County</translation>
        </message>
        <message id="schema_field_type_address_latitude">
            <source>schema_field_type_address_latitude</source>
            <translation>Latitude</translation>
        </message>
        <message id="schema_field_type_address_longitude">
            <source>schema_field_type_address_longitude</source>
            <translation>Longitude</translation>
        </message>
        <message id="schema_field_type_address_state">
            <source>schema_field_type_address_state</source>
            <translation>State</translation>
        </message>
        <message id="schema_field_type_address_state_abbreviation">
            <source>schema_field_type_address_state_abbreviation</source>
            <translation>State Abbreviation</translation>
        </message>
        <message id="schema_field_type_address_street_address">
            <source>schema_field_type_address_street_address</source>
            <translation>Street Address</translation>
        </message>
        <message id="schema_field_type_address_street_name">
            <source>schema_field_type_address_street_name</source>
            <translation>Street Name</translation>
        </message>
        <message id="schema_field_type_address_time_zone">
            <source>schema_field_type_address_time_zone</source>
            <translation>Time Zone</translation>
        </message>
        <message id="schema_field_type_address_zip_code">
            <source>schema_field_type_address_zip_code</source>
            <translation>ZIP Code</translation>
        </message>
        <message id="schema_field_type_app_author">
            <source>schema_field_type_app_author</source>
            <translation>App Author</translation>
        </message>
        <message id="schema_field_type_app_name">
            <source>schema_field_type_app_name</source>
            <translation>App Name</translation>
        </message>
        <message id="schema_field_type_app_version">
            <source>schema_field_type_app_version</source>
            <translation>App Version</translation>
        </message>
        <message id="schema_field_type_bank_bban">
            <source>schema_field_type_bank_bban</source>
            <translation>BBAN</translation>
        </message>
        <message id="schema_field_type_bank_iban">
            <source>schema_field_type_bank_iban</source>
            <translation>IBAN</translation>
        </message>
        <message id="schema_field_type_bank_name">
            <source>schema_field_type_bank_name</source>
            <translation>Bank Name</translation>
        </message>
        <message id="schema_field_type_bank_swift_bic">
            <source>schema_field_type_bank_swift_bic</source>
            <translation>SWIFT/BIC</translation>
        </message>
        <message id="schema_field_type_boolean">
            <source>schema_field_type_boolean</source>
            <translation>Boolean</translation>
        </message>
        <message id="schema_field_type_business_credit_card_expiry_date">
            <source>schema_field_type_business_credit_card_expiry_date</source>
            <translation>Credit Card Expiry Date</translation>
        </message>
        <message id="schema_field_type_business_credit_card_number">
            <source>schema_field_type_business_credit_card_number</source>
            <translation>Credit Card Number</translation>
        </message>
        <message id="schema_field_type_business_credit_card_type">
            <source>schema_field_type_business_credit_card_type</source>
            <translation>Credit Card Type</translation>
        </message>
        <message id="schema_field_type_commerce_color">
            <source>schema_field_type_commerce_color</source>
            <translation>Color</translation>
        </message>
        <message id="schema_field_type_commerce_department">
            <source>schema_field_type_commerce_department</source>
            <translation>Department</translation>
        </message>
        <message id="schema_field_type_commerce_price">
            <source>schema_field_type_commerce_price</source>
            <translation>Price</translation>
        </message>
        <message id="schema_field_type_commerce_product_name">
            <source>schema_field_type_commerce_product_name</source>
            <translation>Product Name</translation>
        </message>
        <message id="schema_field_type_company_bs">
            <source>schema_field_type_company_bs</source>
            <translation>Business Buzz Phrase</translation>
        </message>
        <message id="schema_field_type_company_catch_phrase">
            <source>schema_field_type_company_catch_phrase</source>
            <translation>Catch Phrase</translation>
        </message>
        <message id="schema_field_type_company_name">
            <source>schema_field_type_company_name</source>
            <translation>Company Name</translation>
        </message>
        <message id="schema_field_type_company_suffix">
            <source>schema_field_type_company_suffix</source>
            <translation>Company Suffix</translation>
        </message>
        <message id="schema_field_type_datetime_date">
            <source>schema_field_type_datetime_date</source>
            <translation>Date</translation>
        </message>
        <message id="schema_field_type_datetime_date_time">
            <source>schema_field_type_datetime_date_time</source>
            <translation>Date and Time</translation>
        </message>
        <message id="schema_field_type_datetime_iso8601">
            <source>schema_field_type_datetime_iso8601</source>
            <translation>ISO 8601 Date</translation>
        </message>
        <message id="schema_field_type_datetime_time">
            <source>schema_field_type_datetime_time</source>
            <translation>Time</translation>
        </message>
        <message id="schema_field_type_datetime_timestamp">
            <source>schema_field_type_datetime_timestamp</source>
            <translation>Unix Timestamp</translation>
        </message>
        <message id="schema_field_type_gender_binary_type">
            <source>schema_field_type_gender_binary_type</source>
            <translation>Binary Gender</translation>
        </message>
        <message id="schema_field_type_gender_type">
            <source>schema_field_type_gender_type</source>
            <translation>Gender</translation>
        </message>
        <message id="schema_field_type_integer_auto_increment">
            <source>schema_field_type_integer_auto_increment</source>
            <translation>Row Number</translation>
        </message>
        <message id="schema_field_type_internet_domain_name">
            <source>schema_field_type_internet_domain_name</source>
            <translation>Domain Name</translation>
        </message>
        <message id="schema_field_type_internet_domain_suffix">
            <source>schema_field_type_internet_domain_suffix</source>
            <translation>Domain Suffix</translation>
        </message>
        <message id="schema_field_type_internet_domain_word">
            <source>schema_field_type_internet_domain_word</source>
            <translation>Domain Word</translation>
        </message>
        <message id="schema_field_type_internet_email">
            <source>schema_field_type_internet_email</source>
            <translation>Email</translation>
        </message>
        <message id="schema_field_type_internet_hashtag">
            <source>schema_field_type_internet_hashtag</source>
            <translation>Hashtag</translation>
        </message>
        <message id="schema_field_type_internet_ipv4_address">
            <source>schema_field_type_internet_ipv4_address</source>
            <translation>IPv4 Address</translation>
        </message>
        <message id="schema_field_type_internet_ipv6_address">
            <source>schema_field_type_internet_ipv6_address</source>
            <translation>IPv6 Address</translation>
        </message>
        <message id="schema_field_type_internet_password">
            <source>schema_field_type_internet_password</source>
            <translation>Password</translation>
        </message>
        <message id="schema_field_type_internet_url">
            <source>schema_field_type_internet_url</source>
            <translation>URL</translation>
        </message>
        <message id="schema_field_type_internet_username">
            <source>schema_field_type_internet_username</source>
            <translation>Username</translation>
        </message>
        <message id="schema_field_type_lorem_character">
            <source>schema_field_type_lorem_character</source>
            <translation>Character</translation>
        </message>
        <message id="schema_field_type_lorem_characters">
            <source>schema_field_type_lorem_characters</source>
            <translation>Characters</translation>
        </message>
        <message id="schema_field_type_lorem_paragraph">
            <source>schema_field_type_lorem_paragraph</source>
            <translation>Paragraph</translation>
        </message>
        <message id="schema_field_type_lorem_paragraphs">
            <source>schema_field_type_lorem_paragraphs</source>
            <translation>Paragraphs</translation>
        </message>
        <message id="schema_field_type_lorem_sentence">
            <source>schema_field_type_lorem_sentence</source>
            <translation>Sentence</translation>
        </message>
        <message id="schema_field_type_lorem_sentences">
            <source>schema_field_type_lorem_sentences</source>
            <translation>Sentences</translation>
        </message>
        <message id="schema_field_type_lorem_word">
            <source>schema_field_type_lorem_word</source>
            <translation>Word</translation>
        </message>
        <message id="schema_field_type_lorem_words">
            <source>schema_field_type_lorem_words</source>
            <translation>Words</translation>
        </message>
        <message id="schema_field_type_name_first_name">
            <source>schema_field_type_name_first_name</source>
            <translation>First Name</translation>
        </message>
        <message id="schema_field_type_name_full_name">
            <source>schema_field_type_name_full_name</source>
            <translation>Full Name</translation>
        </message>
        <message id="schema_field_type_name_last_name">
            <source>schema_field_type_name_last_name</source>
            <translation>Last Name</translation>
        </message>
        <message id="schema_field_type_name_prefix">
            <source>schema_field_type_name_prefix</source>
            <translation>Name Prefix</translation>
        </message>
        <message id="schema_field_type_name_suffix">
            <source>schema_field_type_name_suffix</source>
            <translation>Name Suffix</translation>
        </message>
        <message id="schema_field_type_name_title">
            <source>schema_field_type_name_title</source>
            <translation>Job Title</translation>
        </message>
        <message id="schema_field_type_number_random_cgfloat">
            <source>schema_field_type_number_random_cgfloat</source>
            <translation>Random Decimal</translation>
        </message>
        <message id="schema_field_type_number_random_double">
            <source>schema_field_type_number_random_double</source>
            <translation>Random Double</translation>
        </message>
        <message id="schema_field_type_number_random_float">
            <source>schema_field_type_number_random_float</source>
            <translation>Random Float</translation>
        </message>
        <message id="schema_field_type_number_random_int">
            <source>schema_field_type_number_random_int</source>
            <translation>Random Integer</translation>
        </message>
        <message id="schema_field_type_phone_area_code">
            <source>schema_field_type_phone_area_code</source>
            <translation>Area Code</translation>
        </message>
        <message id="schema_field_type_phone_cell_phone">
            <source>schema_field_type_phone_cell_phone</source>
            <translation>Cell Phone</translation>
        </message>
        <message id="schema_field_type_phone_exchange_code">
            <source>schema_field_type_phone_exchange_code</source>
            <translation>Exchange Code</translation>
        </message>
        <message id="schema_field_type_phone_phone_number">
            <source>schema_field_type_phone_phone_number</source>
            <translation>Phone Number</translation>
        </message>
        <message id="schema_field_type_phone_subscriber_number">
            <source>schema_field_type_phone_subscriber_number</source>
            <translation>Subscriber Number</translation>
        </message>
        <message id="schema_field_type_uuid">
            <source>schema_field_type_uuid</source>
            <translation>UUID</translation>
        </message>
        <message id="schema_manage_button">
            <source>schema_manage_button</source>
            <translation>Edit the schema</translation>
        </message>
        <message id="schema_remove_field">
            <source>schema_remove_field</source>
            <translation>Remove field</translation>
        </message>
        <message id="schema_rename_button">
            <source>schema_rename_button</source>
            <translation>Rename</translation>
        </message>
        <message id="schema_rename_dialog_title">
            <source>schema_rename_dialog_title</source>
            <translation>Rename Schema</translation>
        </message>
        <message id="schema_save_as_button">
            <source>schema_save_as_button</source>
            <translation>Save As</translation>
        </message>
        <message id="schema_save_button">
            <source>schema_save_button</source>
            <translation>Save</translation>
        </message>
        <message id="schema_save_dialog_title">
            <source>schema_save_dialog_title</source>
            <translation>Save Schema As</translation>
        </message>
        <message id="schema_save_name_label">
            <source>schema_save_name_label</source>
            <translation>Name</translation>
        </message>
        <message id="schema_save_name_placeholder">
            <source>schema_save_name_placeholder</source>
            <translation>Schema name</translation>
        </message>
        <message id="schema_select_label">
            <source>schema_select_label</source>
            <translation>Schema</translation>
        </message>
        <message id="schema_table_column_name">
            <source>schema_table_column_name</source>
            <translation>Name</translation>
        </message>
        <message id="schema_table_column_no">
            <source>schema_table_column_no</source>
            <translation>No.</translation>
        </message>
        <message id="schema_table_column_type">
            <source>schema_table_column_type</source>
            <translation>Type</translation>
        </message>
        <message id="settings_title">
            <source>settings_title</source>
            <translation>Settings</translation>
        </message>
        <message id="sidebar_section_file_management">
            <source>sidebar_section_file_management</source>
            <translation>File Management</translation>
        </message>
        <message id="sidebar_section_image_processing">
            <source>sidebar_section_image_processing</source>
            <translation>Image Processing</translation>
        </message>
        <message id="sidebar_subtitle_compress">
            <source>sidebar_subtitle_compress</source>
            <translation>Make images smaller</translation>
        </message>
        <message id="sidebar_subtitle_converter">
            <source>sidebar_subtitle_converter</source>
            <translation>Change image formats</translation>
        </message>
        <message id="sidebar_subtitle_dummy">
            <source>sidebar_subtitle_dummy</source>
            <translation>Create test files of any size</translation>
        </message>
        <message id="sidebar_subtitle_rename">
            <source>sidebar_subtitle_rename</source>
            <translation>Rename many files at once</translation>
        </message>
        <message id="sidebar_subtitle_resize">
            <source>sidebar_subtitle_resize</source>
            <translation>Scale images and app icons</translation>
        </message>
        <message id="size_in_bytes">
            <source>size_in_bytes</source>
            <translation>%1 bytes</translation>
        </message>
        <message id="status_completed">
            <source>status_completed</source>
            <translation>Completed</translation>
        </message>
        <message id="status_failed">
            <source>status_failed</source>
            <translation>Failed</translation>
        </message>
        <message id="status_pending">
            <source>status_pending</source>
            <translation>Pending</translation>
        </message>
        <message id="status_processing">
            <source>status_processing</source>
            <translation>Processing</translation>
        </message>
        <message id="stored_list_damaged">
            <source>stored_list_damaged</source>
            <translation>The saved file list "%1" could not be read (%2). It was kept as "%3", and the list starts empty.</translation>
        </message>
        <message id="stored_list_left_as_it_is">
            <source>stored_list_left_as_it_is</source>
            <translation>The saved file list "%1" could not be read (%2), and it could not be kept aside (%3). It was left as it is, and changes to this list are not saved.</translation>
        </message>
        <message id="stored_list_link_damaged">
            <source>stored_list_link_damaged</source>
            <translation>The saved file list "%1" is a link to "%2", which could not be read as a list (%3). That file was left as it is, the link was kept as "%4", and the list starts empty.</translation>
        </message>
        <message id="stored_list_link_partly_damaged">
            <source>stored_list_link_partly_damaged</source>
            <translation>The saved file list "%1" is a link to "%2", whose end is damaged. The entries before it are listed; that file was left as it is, the link was kept as "%3", and the list is now saved in a file of its own.</translation>
        </message>
        <message id="stored_list_partly_damaged">
            <source>stored_list_partly_damaged</source>
            <translation>The end of the saved file list "%1" is damaged. The entries before it are listed, and the file as it was is kept as "%2".</translation>
        </message>
        <message id="stored_list_read_only">
            <source>stored_list_read_only</source>
            <translation>The saved file list "%1" cannot be changed (%2). Changes to this list are not saved.</translation>
        </message>
        <message id="stored_list_reason_damaged">
            <source>stored_list_reason_damaged</source>
            <translation>its contents are damaged</translation>
        </message>
        <message id="stored_list_unreadable">
            <source>stored_list_unreadable</source>
            <translation>The saved file list "%1" could not be opened (%2). It was left as it is, and changes to this list are not saved until it can be opened.</translation>
        </message>
        <message id="table_column_actions">
            <source>table_column_actions</source>
            <translation>Actions</translation>
        </message>
        <message id="table_column_format">
            <source>table_column_format</source>
            <translation>Format</translation>
        </message>
        <message id="table_column_name">
            <source>table_column_name</source>
            <translation>Name</translation>
        </message>
        <message id="table_column_size">
            <source>table_column_size</source>
            <translation>Size</translation>
        </message>
        <message id="table_column_status">
            <source>table_column_status</source>
            <translation>Status</translation>
        </message>
        <message id="toolbar_add_files">
            <source>toolbar_add_files</source>
            <translation>Add Files</translation>
        </message>
        <message id="toolbar_clear_all">
            <source>toolbar_clear_all</source>
            <translation>Clear All</translation>
        </message>
        <message id="tooltip_add_files">
            <source>tooltip_add_files</source>
            <translation>Add files to the list (you can also drop them here or paste them with Ctrl+V)</translation>
        </message>
        <message id="tooltip_clear_all">
            <source>tooltip_clear_all</source>
            <translation>Remove all files from the list</translation>
        </message>
        <message id="tooltip_toggle_settings">
            <source>tooltip_toggle_settings</source>
            <translation>Show or hide the settings panel</translation>
        </message>
    </context>
</TS>
