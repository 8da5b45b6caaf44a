// Drawing a form.
#include "screen/form.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace screen {

void draw_form(Screen& s, const FormItem* form) {
  set_cursor(s, 1, 1);
  int columns = screen_columns(s);
  const FormItem* header = form;
  while (header && header->kind != kind::kHeader) header = header->next;
  int attribute = header ? header->attribute : 0x07;
  int top = 1, left = 1;
  if (header && header->position != 0) {
    top = (header->position - 1) / columns + 1;
    left = (header->position - 1) % columns + 1;
  }
  set_border_colour(s, (attribute & 0x70) >> 4);
  fill_window(s, top, left, s.screen_rows, columns, attribute);
  for (const FormItem* item = form; item; item = item->next) {
    if (item->kind == kind::kHeader) continue;
    set_attributes(s, 1, item->position, item->attribute, item->length);
    if (item->text) put_text(s, 1, item->position, item->text);
  }
}

}  // namespace screen
