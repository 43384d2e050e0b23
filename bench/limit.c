/* The benchmark's lower limit: the same model files, the same items or
 * objective vectors, solved by GLPK directly in a tight loop, with no file
 * output and nothing but the solves in the loop.
 *
 *   limit DIR P ROWS COLS batch FIRST COUNT SKIP [cpx]
 *   limit DIR P ROWS COLS sweep [cpx]
 *
 * Reading rules (those of fba_batch): matrix values, objective values and
 * batch increments are read as single precision ("%f"); a bound token
 * "1000" / "-1000" is +/- infinity, any other is read with strtod; rows
 * and columns are numbered from 1.  The problem maximises.
 *
 * Batch: the unchanged model is solved once (primal simplex); before each
 * item its optimal basis is restored and the item is solved with the dual
 * simplex.  SKIP 1 applies the skip rule of fba_batch: an item that a
 * solution reaching the base objective already meets (each bound change
 * within 1e-9) takes the base objective without a solve.
 *
 * Sweep: the objective vectors in file order, each with the primal simplex
 * from the previous vector's basis.
 *
 * The first solve starts from GLPK's initial basis (all rows basic); "cpx"
 * starts it from glp_cpx_basis() instead, as fba_batch does.  The benchmark
 * takes the "cpx" loop as the limit and shows the plain one beside it.
 *
 * No presolve, no scaling.  The heap is not trimmed after every solve
 * (mallopt below): GLPK allocates and frees its working arrays in each
 * simplex call, and with glibc's default trimming every call faults them in
 * afresh, which costs a third of the loop.
 *
 * Prints one line: solves, optimal count, infeasible count, the sum of the
 * objective values of all optimal items or vectors (items met by the skip
 * rule included), simplex iterations, and the load and loop times. */
#include <glpk.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define LINE 65536

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

static void die(const char *what) {
    fprintf(stderr, "limit: %s\n", what);
    exit(1);
}

static FILE *open_in(const char *dir, int problem, const char *what) {
    char path[4096];
    snprintf(path, sizeof path, "%sprob_%d_%s.txt", dir, problem, what);
    FILE *f = fopen(path, "r");
    if (f == NULL) die(path);
    return f;
}

static double bound_token(const char *t) {
    if (strcmp(t, "1000") == 0) return 1e30;
    if (strcmp(t, "-1000") == 0) return -1e30;
    return strtod(t, NULL);
}

/* Line i: "lower upper" of entry i. */
static void read_bounds(FILE *f, int n, double *lo, double *up) {
    static char line[LINE];
    int i = 0;
    while (i < n && fgets(line, sizeof line, f) != NULL) {
        char *a = strtok(line, " \n");
        char *b = a != NULL ? strtok(NULL, " \n") : NULL;
        if (a == NULL || b == NULL) die("bound line");
        lo[i] = bound_token(a);
        up[i] = bound_token(b);
        ++i;
    }
    if (i != n) die("bound count");
    fclose(f);
}

/* A triple file "int int float": returns the count; arrays grow as needed. */
static int read_triples(FILE *f, int **a, int **b, double **v) {
    static char line[LINE];
    int n = 0, cap = 0;
    *a = NULL; *b = NULL; *v = NULL;
    while (fgets(line, sizeof line, f) != NULL) {
        int x, y;
        float value;
        if (sscanf(line, "%d %d %f", &x, &y, &value) != 3) continue;
        if (n == cap) {
            cap = cap ? 2 * cap : 1024;
            *a = realloc(*a, sizeof(int) * (size_t)cap);
            *b = realloc(*b, sizeof(int) * (size_t)cap);
            *v = realloc(*v, sizeof(double) * (size_t)cap);
            if (*a == NULL || *b == NULL || *v == NULL) die("memory");
        }
        (*a)[n] = x; (*b)[n] = y; (*v)[n] = (double)value;
        ++n;
    }
    fclose(f);
    return n;
}

static int rows, cols;
static double *col_lo, *col_up;
static glp_prob *lp;
static glp_smcp parm;
static long iterations;

static void set_col(int j, double lo, double up) { /* j 0-based */
    int type;
    int no_lo = lo <= -1e20, no_up = up >= 1e20;
    if (no_lo && no_up) type = GLP_FR;
    else if (no_up) type = GLP_LO;
    else if (no_lo) type = GLP_UP;
    else if (lo == up) type = GLP_FX;
    else type = GLP_DB;
    glp_set_col_bnds(lp, j + 1, type, no_lo ? 0.0 : lo, no_up ? 0.0 : up);
}

static int simplex(int method) {
    parm.meth = method;
    int before = glp_get_it_cnt(lp);
    int rc = glp_simplex(lp, &parm);
    if (rc != 0) {
        glp_adv_basis(lp, 0);
        parm.meth = GLP_PRIMAL;
        rc = glp_simplex(lp, &parm);
    }
    iterations += glp_get_it_cnt(lp) - before;
    if (rc != 0) return 0;
    return glp_get_status(lp);
}

/* Batch item entries, grouped by item. */
typedef struct {
    int count;
    int *col;
    double *inc;
} Changes;

static Changes *group(int n, const int *col, const int *item, const double *inc, int items) {
    Changes *g = calloc((size_t)items, sizeof *g);
    if (g == NULL) die("memory");
    for (int k = 0; k < n; ++k) {
        if (item[k] >= 1 && item[k] <= items) ++g[item[k] - 1].count;
    }
    for (int e = 0; e < items; ++e) {
        g[e].col = malloc(sizeof(int) * (size_t)(g[e].count + 1));
        g[e].inc = malloc(sizeof(double) * (size_t)(g[e].count + 1));
        g[e].count = 0;
    }
    for (int k = 0; k < n; ++k) {
        if (item[k] < 1 || item[k] > items) continue;
        Changes *c = &g[item[k] - 1];
        c->col[c->count] = col[k] - 1;
        c->inc[c->count] = inc[k];
        ++c->count;
    }
    return g;
}

static double item_bound(const Changes *c, int j, double base) {
    for (int n = 0; n < c->count; ++n) {
        if (c->col[n] == j) base += c->inc[n];
    }
    return base;
}

static int item_conflicts(const Changes *l, const Changes *u, int j) {
    return item_bound(l, j, col_lo[j]) > item_bound(u, j, col_up[j]);
}

/* The skip rule: each entry alone on its column's base bound. */
static int item_met(const Changes *l, const Changes *u, const double *x) {
    for (int n = 0; n < u->count; ++n) {
        int j = u->col[n];
        if (col_up[j] + u->inc[n] + 1e-9 < x[j]) return 0;
        if (item_conflicts(l, u, j)) return 0;
    }
    for (int n = 0; n < l->count; ++n) {
        int j = l->col[n];
        if (col_lo[j] + l->inc[n] - 1e-9 > x[j]) return 0;
        if (item_conflicts(l, u, j)) return 0;
    }
    return 1;
}

int main(int argc, char **argv) {
    if (argc < 6) die("usage: limit DIR P ROWS COLS batch FIRST COUNT SKIP [cpx] | sweep [cpx]");
    double t0 = now();
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const char *dir = argv[1];
    int problem = atoi(argv[2]);
    rows = atoi(argv[3]);
    cols = atoi(argv[4]);
    int batch = strcmp(argv[5], "batch") == 0;
    if (batch && argc < 9) die("batch needs FIRST COUNT SKIP");
    int cpx_start = argc > (batch ? 9 : 6) && strcmp(argv[batch ? 9 : 6], "cpx") == 0;

    int *mi, *mj, *oc, *ov;
    double *mv, *ow;
    int entries = read_triples(open_in(dir, problem, "mat"), &mi, &mj, &mv);
    col_lo = malloc(sizeof(double) * (size_t)cols);
    col_up = malloc(sizeof(double) * (size_t)cols);
    double *row_lo = malloc(sizeof(double) * (size_t)rows);
    double *row_up = malloc(sizeof(double) * (size_t)rows);
    read_bounds(open_in(dir, problem, "col_bound"), cols, col_lo, col_up);
    int objective_entries = read_triples(open_in(dir, problem, "opt"), &oc, &ov, &ow);
    read_bounds(open_in(dir, problem, "row_bound"), rows, row_lo, row_up);

    glp_term_out(GLP_OFF);
    lp = glp_create_prob();
    glp_set_obj_dir(lp, GLP_MAX);
    glp_add_rows(lp, rows);
    glp_add_cols(lp, cols);
    for (int i = 0; i < rows; ++i) {
        int no_lo = row_lo[i] <= -1e20, no_up = row_up[i] >= 1e20;
        int type = no_lo && no_up ? GLP_FR : no_up ? GLP_LO : no_lo ? GLP_UP
                 : row_lo[i] == row_up[i] ? GLP_FX : GLP_DB;
        glp_set_row_bnds(lp, i + 1, type, no_lo ? 0.0 : row_lo[i], no_up ? 0.0 : row_up[i]);
    }
    for (int j = 0; j < cols; ++j) set_col(j, col_lo[j], col_up[j]);
    {
        int *ia = malloc(sizeof(int) * (size_t)(entries + 1));
        int *ja = malloc(sizeof(int) * (size_t)(entries + 1));
        double *ar = malloc(sizeof(double) * (size_t)(entries + 1));
        for (int k = 0; k < entries; ++k) {
            ia[k + 1] = mi[k]; ja[k + 1] = mj[k]; ar[k + 1] = mv[k];
        }
        glp_load_matrix(lp, entries, ia, ja, ar);
        free(ia); free(ja); free(ar);
    }
    glp_init_smcp(&parm);
    parm.msg_lev = GLP_MSG_OFF;
    parm.presolve = GLP_OFF;

    /* Objective vectors, dense. */
    int vectors = 0;
    for (int k = 0; k < objective_entries; ++k) if (ov[k] > vectors) vectors = ov[k];
    double *objective = calloc((size_t)vectors * (size_t)cols, sizeof(double));
    if (objective == NULL) die("memory");
    for (int k = 0; k < objective_entries; ++k) objective[(size_t)(ov[k] - 1) * cols + (oc[k] - 1)] = ow[k];

    long solves = 0, optimal = 0, infeasible = 0;
    double sum = 0.0;
    double t1 = 0.0;
    double *x = malloc(sizeof(double) * (size_t)cols);
    int *row_stat = malloc(sizeof(int) * (size_t)rows);
    int *col_stat = malloc(sizeof(int) * (size_t)cols);

    if (batch) {
        int first = atoi(argv[6]), count = atoi(argv[7]), skip = atoi(argv[8]);
        int *lc, *li, *uc, *ui;
        double *lv, *uv;
        int ln = read_triples(open_in(dir, problem, "batch_lb"), &lc, &li, &lv);
        int un = read_triples(open_in(dir, problem, "batch_ub"), &uc, &ui, &uv);
        int items = first + count - 1;
        Changes *lower = group(ln, lc, li, lv, items);
        Changes *upper = group(un, uc, ui, uv, items);
        double *value = malloc(sizeof(double) * (size_t)items);
        signed char *status = malloc((size_t)items); /* 0 pending, 1 optimal, 2 other */
        memset(status, 0, (size_t)items);
        t1 = now();

        for (int j = 0; j < cols; ++j) glp_set_obj_coef(lp, j + 1, objective[j]);
        if (cpx_start) glp_cpx_basis(lp);
        int base_status = simplex(GLP_PRIMAL);
        if (base_status != GLP_OPT) die("the unchanged model has no optimum");
        double base = glp_get_obj_val(lp);
        for (int i = 0; i < rows; ++i) row_stat[i] = glp_get_row_stat(lp, i + 1);
        for (int j = 0; j < cols; ++j) col_stat[j] = glp_get_col_stat(lp, j + 1);
        if (skip) {
            ++solves; /* the base solve counts in skip mode, as in fba_batch */
            for (int j = 0; j < cols; ++j) x[j] = glp_get_col_prim(lp, j + 1);
            for (int e = first - 1; e < items; ++e) {
                if (item_met(&lower[e], &upper[e], x)) { status[e] = 1; value[e] = base; }
            }
        }
        for (int e = first - 1; e < items; ++e) {
            if (status[e] != 0) continue;
            const Changes *l = &lower[e], *u = &upper[e];
            int conflict = 0;
            for (int pass = 0; pass < 2; ++pass) {
                const Changes *c = pass == 0 ? l : u;
                for (int n = 0; n < c->count; ++n) {
                    int j = c->col[n];
                    double lo = item_bound(l, j, col_lo[j]), up = item_bound(u, j, col_up[j]);
                    if (lo > up) conflict = 1;
                    else set_col(j, lo, up);
                }
            }
            ++solves;
            int st = 0;
            if (!conflict) {
                for (int i = 0; i < rows; ++i) glp_set_row_stat(lp, i + 1, row_stat[i]);
                for (int j = 0; j < cols; ++j) glp_set_col_stat(lp, j + 1, col_stat[j]);
                st = simplex(GLP_DUALP);
            }
            if (st == GLP_OPT) {
                status[e] = 1;
                value[e] = glp_get_obj_val(lp);
                if (skip && value[e] == base) {
                    for (int j = 0; j < cols; ++j) x[j] = glp_get_col_prim(lp, j + 1);
                    for (int k = first - 1; k < items; ++k) {
                        if (status[k] == 0 && item_met(&lower[k], &upper[k], x)) { status[k] = 1; value[k] = base; }
                    }
                }
            } else {
                status[e] = 2;
            }
            for (int pass = 0; pass < 2; ++pass) {
                const Changes *c = pass == 0 ? l : u;
                for (int n = 0; n < c->count; ++n) set_col(c->col[n], col_lo[c->col[n]], col_up[c->col[n]]);
            }
        }
        for (int e = first - 1; e < items; ++e) {
            if (status[e] == 1) { ++optimal; sum += value[e]; }
            else ++infeasible;
        }
    } else {
        t1 = now();
        if (cpx_start) glp_cpx_basis(lp);
        double *current = calloc((size_t)cols, sizeof(double));
        for (int k = 0; k < vectors; ++k) {
            const double *c = objective + (size_t)k * cols;
            for (int j = 0; j < cols; ++j) {
                if (c[j] != current[j]) { glp_set_obj_coef(lp, j + 1, c[j]); current[j] = c[j]; }
            }
            int st = simplex(GLP_PRIMAL);
            ++solves;
            if (st == GLP_OPT) { ++optimal; sum += glp_get_obj_val(lp); }
            else ++infeasible;
        }
    }
    double t2 = now();
    printf("solves=%ld optimal=%ld infeasible=%ld objsum=%.6f iterations=%ld load_s=%.4f loop_s=%.4f\n", solves,
           optimal, infeasible, sum, iterations, t1 - t0, t2 - t1);
    return 0;
}
