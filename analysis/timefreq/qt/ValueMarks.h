#pragma once
// Value marks of a chart series: each point's value written beside it, as the
// "Marks" boxes of the time-frequency panels ask. Marks that would overlap the
// one drawn before are left out, so a day of segments stays readable.
class QCPGraph;

namespace belvaro {

// Shows or hides the value marks of `graph`; they follow its data and zoom.
void SetValueMarks(QCPGraph* graph, bool visible);
// Whether `graph` shows its value marks.
bool ValueMarksShown(const QCPGraph* graph);

}  // namespace belvaro
