// The runtime's error numbers by name: the numbers the dialog shows ("Unhandled Error
// #53") and rt_error records. Each name is its message in the error table of
// rt_error.cpp; the critical numbers name the allocation that failed. Every error site
// writes a name from here, so that a search for one finds every place that raises it.
#pragma once
#include <cstdint>

enum error_number : int32_t {
    // Ordinary errors: the dialog offers to go on.
    error_next_without_for = 1,
    error_syntax = 2,
    error_return_without_gosub = 3,
    error_out_of_data = 4,
    error_illegal_function_call = 5,
    error_overflow = 6,
    error_out_of_memory = 7,
    error_label_not_defined = 8,
    error_subscript_out_of_range = 9,
    error_duplicate_definition = 10,
    error_illegal_in_direct_mode = 12,
    error_type_mismatch = 13,
    error_out_of_string_space = 14,
    error_string_formula_too_complex = 16,
    error_cannot_continue = 17,
    error_function_not_defined = 18,
    error_no_resume = 19,
    error_resume_without_error = 20,
    error_device_timeout = 24,
    error_device_fault = 25,
    error_for_without_next = 26,
    error_out_of_paper = 27,
    error_while_without_wend = 29,
    error_wend_without_while = 30,
    error_duplicate_label = 33,
    error_subprogram_not_defined = 35,
    error_argument_count_mismatch = 37,
    error_array_not_defined = 38,
    error_variable_required = 40,
    error_field_overflow = 50,
    error_internal = 51,
    error_bad_file_name_or_number = 52,
    error_file_not_found = 53,
    error_bad_file_mode = 54,
    error_file_already_open = 55,
    error_field_statement_active = 56,
    error_device_io = 57,
    error_file_already_exists = 58,
    error_bad_record_length = 59,
    error_disk_full = 61,
    error_input_past_end_of_file = 62,
    error_bad_record_number = 63,
    error_bad_file_name = 64,
    error_too_many_files = 67,
    error_device_unavailable = 68,
    error_communication_buffer_overflow = 69,
    error_permission_denied = 70,
    error_disk_not_ready = 71,
    error_disk_media = 72,
    error_feature_unavailable = 73,
    error_rename_across_disks = 74,
    error_path_file_access = 75,
    error_path_not_found = 76,
    error_invalid_handle = 258,

    // Errors of memory blocks: the dialog reports them without a choice.
    error_memory_region_out_of_range = 300,
    error_invalid_size = 301,
    error_source_region_out_of_range = 302,
    error_destination_region_out_of_range = 303,
    error_both_regions_out_of_range = 304,
    error_source_memory_freed = 305,
    error_destination_memory_freed = 306,
    error_memory_already_freed = 307,
    error_memory_freed = 308,
    error_memory_not_initialized = 309,
    error_source_memory_not_initialized = 310,
    error_destination_memory_not_initialized = 311,
    error_both_memories_not_initialized = 312,
    error_both_memories_freed = 313,

    // Critical errors: a box, then the end of the process.
    error_division_by_zero = 11,
    error_out_of_stack_space = 256,
    error_timer_out_of_memory = 257,
    error_static_pool_out_of_memory = 504,
    error_descriptors_out_of_memory = 508,
    error_low_list_out_of_memory = 509,
    error_heap_list_out_of_memory = 510,
    error_temp_list_out_of_memory = 511,
    error_string_heap_out_of_memory = 512,
    error_low_area_out_of_memory = 513,
    error_low_entry_out_of_memory = 514,
    error_memory_entry_out_of_memory = 515,
    error_editor_snapshot_out_of_memory = 516,
    error_editor_page_out_of_memory = 517,
};

// The critical errors of an allocation that failed run from 502 to 518, and the box
// titles each "Critical Error #" with its number less 500.
constexpr int32_t first_allocation_error = 502;
constexpr int32_t last_allocation_error = 518;
constexpr int32_t allocation_error_base = 500;
