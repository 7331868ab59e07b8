// Page Consultations : formulaire, enregistrement, liste simple.
// Publie : editCons, renderCons.
// Attend : closeM, DB, editIdx, emptyRow, fmtDate, openM, pb, renderTagBadges, sb, setSel, setTags,
// sjAuDemarrage, sjMontrerLigne, sjRefSuivante, sjRegistres, tags, toast.
'use strict';
const { _regBoutonsLigne, _regEcrire, _regEl, _regLire, _regPersister, _regSurClic } = sjRegistres;

function nouvelleCons() {
  editIdx = -1;
  ['k-obj', 'k-dem', 'k-date', 'k-desc'].forEach(function (id) { _regEcrire(id, ''); });
  setSel('k-stat', 'En attente');
  const t = _regEl('m-cons-t');
  if (t) t.textContent = 'Nouvelle consultation';
  setTags('k', 'k-tw', 'k-ti', []);
  openM('m-cons');
}

function editCons(i) {
  const k = DB.cons[i];
  if (!k) return;
  editIdx = i;
  _regEcrire('k-obj', k.obj);
  _regEcrire('k-dem', k.dem);
  setSel('k-pri', k.pri);
  _regEcrire('k-date', k.date);
  _regEcrire('k-desc', k.desc);
  setSel('k-stat', k.stat);
  const t = _regEl('m-cons-t');
  if (t) t.textContent = 'Modifier Consultation';
  setTags('k', 'k-tw', 'k-ti', k.tags);
  openM('m-cons');
}

function saveCons() {
  const obj = _regLire('k-obj').trim();
  if (!obj) { alert('Objet requis'); return; }
  const champs = {
    obj: obj, dem: _regLire('k-dem'), pri: _regLire('k-pri'), date: _regLire('k-date'),
    desc: _regLire('k-desc'), stat: _regLire('k-stat'), tags: (tags.k || []).slice(),
  };
  let fiche = editIdx >= 0 ? DB.cons[editIdx] : null;
  const cree = !fiche;
  if (fiche) Object.assign(fiche, champs);
  else { fiche = Object.assign({ ref: sjRefSuivante('cons') }, champs); DB.cons.push(fiche); }
  const ok = _regPersister();
  closeM('m-cons');
  renderCons();
  if (ok) toast(cree ? 'Consultation créée' : 'Consultation mise à jour');
  sjMontrerLigne('cons', fiche);
}

function renderCons() {
  const corps = _regEl('list-cons');
  if (!corps) return;
  const liste = Array.isArray(DB.cons) ? DB.cons : [];
  const lignes = [];
  liste.forEach(function (k, i) {
    if (!k) return;
    lignes.push(html`<tr data-reg="cons" data-idx="${i}"><td><code class="reg-code">${k.ref}</code></td><td>${
      k.obj}</td><td>${k.dem}</td><td>${pb(k.pri)}</td><td>${renderTagBadges(k.tags)}</td><td>${
      k.date ? fmtDate(k.date) : '–'}</td><td>${sb(k.stat)}</td>${_regBoutonsLigne(i)}</tr>`);
  });
  corps.innerHTML = lignes.length ? html`${lignes}` :
    html`${emptyRow(8, 'Aucune consultation à afficher. Notez la première avec « + Nouvelle demande », ou modifiez vos filtres.')}`;
}

sjAuDemarrage(function () {
  _regSurClic('btn-new-cons', function () { nouvelleCons(); });
  _regSurClic('btn-cons-save', function () { saveCons(); });
});
