// The model record: everything the driver knows about the model in hand,
// in fixed-capacity arrays inside one block.
#pragma once

#include <cstddef>
#include <new>

#include "solver.h"

constexpr int max_cols = 10000;
constexpr int max_rows = 10000;
constexpr int max_entries = 200000;
constexpr int max_objectives = 2200;
constexpr int max_batch_items = 35000;
constexpr int batch_update_size = 100;

constexpr int path_size = 1024;
constexpr int output_name_size = 200;

class StagedFile;

class CplexWrapper {
public:
    // The record is allocated zeroed by the allocator without touching its
    // pages, so a run's resident memory grows with the model it holds, not
    // with the capacities reserved here.  Returns null when out of memory.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t size) = delete;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

    explicit CplexWrapper(solver_env env);

    void set_work_dir(const char* work_dir);
    // Builds m_work_dir followed by file_name in m_path and returns m_path.
    char* make_path(const char* file_name);

    void load_problem(int rows, int cols, const char* matrix_file, const char* col_bound_file,
                      const char* objective_file, const char* row_bound_file, const char* type_file,
                      const char* result_file, const char* status_file, const char* vector_file,
                      int vector_mode);
    void build_problem();

    double solve_lp(int want_values);
    double solve_mip(int want_values);
    double solve(int want_values);

    void write_values(const char* file_name, const double* values, int count, const char* separator,
                      int digits, int create);
    void write_vector(int create);
    // Before the first solve of a sweep or a batch: makes sure that the
    // result and status files can be written (their temporary files are
    // created here) and that the vector file can be opened when the vector
    // mode writes lines.  If one cannot, "file not found" ends the run before
    // any solve, with no file changed.
    void prepare_output_files(StagedFile& result, StagedFile& status);
    // After the last solve: empties the vector file when the vector mode
    // writes lines but the run wrote none (an earlier run's lines would
    // otherwise stand beside the new results), then writes the result and
    // the status file and renames both into place, as a pair: a failure
    // leaves the two files found before the run.
    void finish_output_files(StagedFile& result, StagedFile& status, const double* objectives,
                             const double* statuses, int count, bool vector_lines_written);

    void run_objectives();

    void load_batch_files(const char* lb_file, const char* ub_file);
    void load_batch_bounds(const char* file_name, char mode);
    void run_batch(int start, int count, int skip);

    char m_path[path_size];
    char m_work_dir[path_size];
    char m_result_file[output_name_size];
    char m_status_file[output_name_size];
    char m_vector_file[output_name_size];
    int m_output_result_vector;
    double m_x[max_cols + 1];
    int m_status;
    solver_env m_env;
    solver_problem m_lp;
    int m_col_start[max_cols + 1];
    int m_col_count[max_cols + 1];
    int m_row_index[max_entries];
    double m_coef[max_entries];
    int m_entry_count;
    int m_rows;
    int m_cols;
    int m_is_mip;
    double m_col_lb[max_cols];
    double m_col_ub[max_cols];
    double m_row_lb[max_rows];
    double m_row_ub[max_rows];
    int m_col_type[max_cols];
    int m_objective_count;
    double m_objective[max_objectives][max_cols];
    // One flag per memory page of m_objective: set once a coefficient on that
    // page has been stored.  Pages never written hold zeros without being
    // resident; reading them would map them all the same.
    unsigned char m_objective_page_written[sizeof(double) * max_objectives * max_cols / 4096 + 2];
    int m_max_batch_item;
    int m_lb_col[max_batch_items][batch_update_size];
    int m_lb_count[max_batch_items];
    double m_lb_inc[max_batch_items][batch_update_size];
    int m_ub_col[max_batch_items][batch_update_size];
    int m_ub_count[max_batch_items];
    double m_ub_inc[max_batch_items][batch_update_size];

    // Coefficient j of objective vector k (0-based), kept in m_objective.
    void store_objective(int k, int j, double value);
    // Copies the first count coefficients of objective vector k into out,
    // reading only the pages of the table that hold stored coefficients.
    void copy_objective(int k, int count, double* out) const;
    // Sets every stored coefficient back to 0.
    void clear_objectives();

private:
    void read_matrix_file(const char* file_name);
    void read_bound_file(const char* file_name, bool columns);
    void read_objective_file(const char* file_name);
    void read_type_file(const char* file_name);
};

// Column j's bound in a batch item's own solve: base plus each of the
// item's count increments on j (one side's entries cols and increments), in
// file order, the order in which the solve adds them.
double item_bound(const int* cols, const double* increments, int count, int j, double base);

// True when batch item (1-based) only tightens: on every column that its
// entries name, the base bounds plus the sum of its increments are numbers,
// lie inside the base bounds and do not cross.
bool item_only_tightens(const CplexWrapper& record, int item);

// Marks every item of first_item .. first_item + item_count - 1 (1-based)
// that only tightens and whose bounds (base bound plus the sum of the item's
// increments on each column it names) the values in m_x meet within 1e-9:
// the item gets objective and status 1.  The caller passes values that are
// optimal for the base model, or for an item that only tightens, and reach
// the base objective.
void mark_satisfied_items(CplexWrapper& record, int first_item, int item_count, double* item_objective,
                          double* item_status, double objective);

// One bound token: "-1000" and "1000" are -1e20 and 1e20 (infinite), any
// other token is read as strtod reads it.
double parse_bound(const char* token);
