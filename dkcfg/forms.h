// The seven menu forms as item lists over the shared field buffers, and their colours.
#pragma once

#include <array>
#include <vector>

#include "dkcfg/fields.h"
#include "screen/form.h"

namespace dkcfg {

enum class FormId : uint8_t {
  organizer_1,
  organizer_2,
  tel,
  printer,
  long_colour,
  general,
  short_colour,
};
inline constexpr int kForms = 7;

struct Forms {
  std::array<std::vector<screen::FormItem>, kForms> items;
  const screen::FormItem* form(FormId id) const { return items[static_cast<int>(id)].data(); }
};

// Builds all seven forms on the buffers (which must outlive them).
void build_forms(Forms& forms, FieldBuffers& buffers);
// Header in attr_background, labels in attr_prompts, everything else in attr_input_fields, then
// the title and function-key line in their own attributes and the colour legend in its colours.
void apply_own_colours(std::vector<screen::FormItem>& form, const ConfigBlock& own);

}  // namespace dkcfg
