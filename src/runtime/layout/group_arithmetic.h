#pragma once
// The arithmetic of layout groups that both the groups' own methods and the flat layout pass
// run, so that the two give the same results bit for bit.
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine/layout.h"

namespace engine {

// How far along `axis` the group's alignment puts surplus space: 0, 0.5 or 1.
inline float GroupAlignment(const LayoutGroup& g, int axis) {
  const int a = static_cast<int>(g.childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Where content of `requiredSpaceWithoutPadding` starts along `axis` in `available` space.
inline float GroupStartOffset(const LayoutGroup& g, int axis, float requiredSpaceWithoutPadding, float available) {
  const float required = requiredSpaceWithoutPadding + (axis == 0 ? g.padding.horizontal() : g.padding.vertical());
  const float surplus = available - required;
  return (axis == 0 ? g.padding.left : g.padding.top) + surplus * GroupAlignment(g, axis);
}

// The cells a grid of `count` (> 0) children lays out in a rect of size `own`.
struct GridCells {
  int perMainAxis = 1, actualX = 1, actualY = 1, cornerX = 0, cornerY = 0;
  float startX = 0, startY = 0;
};

inline GridCells ArrangeGrid(const GridLayoutGroup& grid, int count, Vector2 own) {
  using Constraint = GridLayoutGroup::Constraint;
  int cellCountX = 1, cellCountY = 1;
  if (grid.constraint == Constraint::FixedColumnCount) {
    cellCountX = std::max(1, grid.constraintCount);
    if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
  } else if (grid.constraint == Constraint::FixedRowCount) {
    cellCountY = std::max(1, grid.constraintCount);
    if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
  } else {
    cellCountX =
        grid.cellSize.x + grid.spacing.x <= 0
            ? INT_MAX
            : std::max(1, static_cast<int>(std::floor((own.x - grid.padding.horizontal() + grid.spacing.x + 0.001f) /
                                                      (grid.cellSize.x + grid.spacing.x))));
    cellCountY =
        grid.cellSize.y + grid.spacing.y <= 0
            ? INT_MAX
            : std::max(1, static_cast<int>(std::floor((own.y - grid.padding.vertical() + grid.spacing.y + 0.001f) /
                                                      (grid.cellSize.y + grid.spacing.y))));
  }
  GridCells cells;
  cells.cornerX = static_cast<int>(grid.startCorner) % 2;
  cells.cornerY = static_cast<int>(grid.startCorner) / 2;
  if (grid.startAxis == GridLayoutGroup::Axis::Horizontal) {
    cells.perMainAxis = cellCountX;
    cells.actualX = std::clamp(cellCountX, 1, count);
    cells.actualY =
        std::clamp(cellCountY, 1, static_cast<int>(std::ceil(count / static_cast<float>(cells.perMainAxis))));
  } else {
    cells.perMainAxis = cellCountY;
    cells.actualY = std::clamp(cellCountY, 1, count);
    cells.actualX =
        std::clamp(cellCountX, 1, static_cast<int>(std::ceil(count / static_cast<float>(cells.perMainAxis))));
  }
  const float requiredX = cells.actualX * grid.cellSize.x + (cells.actualX - 1) * grid.spacing.x;
  const float requiredY = cells.actualY * grid.cellSize.y + (cells.actualY - 1) * grid.spacing.y;
  cells.startX = GroupStartOffset(grid, 0, requiredX, own.x);
  cells.startY = GroupStartOffset(grid, 1, requiredY, own.y);
  return cells;
}

// Child `k`'s inset from its grid's left (x) and top (y) edges.
inline Vector2 GridCellInset(const GridLayoutGroup& grid, const GridCells& cells, int k) {
  int posX, posY;
  if (grid.startAxis == GridLayoutGroup::Axis::Horizontal) {
    posX = k % cells.perMainAxis;
    posY = k / cells.perMainAxis;
  } else {
    posX = k / cells.perMainAxis;
    posY = k % cells.perMainAxis;
  }
  if (cells.cornerX == 1) posX = cells.actualX - 1 - posX;
  if (cells.cornerY == 1) posY = cells.actualY - 1 - posY;
  return {cells.startX + (grid.cellSize.x + grid.spacing.x) * posX,
          cells.startY + (grid.cellSize.y + grid.spacing.y) * posY};
}

}  // namespace engine
