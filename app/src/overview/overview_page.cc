/*
 * Builds the whole overview page for one document at one content width by running each section
 * builder, and pairs the record cards into rows of two for the page layout.
 */
#include "overview/overview_page.h"

namespace lumivore::overview {

std::vector<std::vector<const RecordCard*>> card_rows(const std::vector<RecordCard>& cards) {
  std::vector<std::vector<const RecordCard*>> rows;
  for (std::size_t i = 0; i < cards.size(); i += 2) {
    std::vector<const RecordCard*> row{&cards[i]};
    // Five cards give rows of 2, 2 and 1.
    if (i + 1 < cards.size()) row.push_back(&cards[i + 1]);
    rows.push_back(std::move(row));
  }
  return rows;
}

OverviewPage build_page(const Document& doc, double w) {
  OverviewPage page;
  page.wide = w >= 760;
  page.headline = build_headline(doc);
  page.tiles = build_tiles(doc);
  page.weeks = build_weeks(doc, w);
  page.heat = build_heat(doc, w);
  page.tables = build_tables(doc, w);
  page.records = build_records(doc);
  return page;
}

}  // namespace lumivore::overview
