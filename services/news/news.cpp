#include "services/news/news.h"

namespace dv::news {

News::News(Platform& platform) : platform_(platform) {}

News::~News() { platform_.loop.cancel(clearTimer_); }

}  // namespace dv::news
