// Page Recherche : un mot cherché dans les quatre registres du profil ouvert, classé par score.
// Publie : sjTexteRecherche, sjScoreRecherche, sjResultatsRecherche.
// Interne : _regSurligner.
// Attend : DB, fmtDate, goPage, rb, sb, sjAuDemarrage, sjExecuter, sjJours, sjMontantLu, sjMontantTexte,
// sjRegistres.
'use strict';
const { _regEl, _regTexte } = sjRegistres;

const _regRech = { filtre: 'all', q: '', focus: -1 };

// Le texte cherché d'une fiche : ses valeurs de premier niveau dans l'ordre des champs, listes de
// textes jointes par « , » ; les listes de fiches (événements, pièces…) et objets imbriqués n'y sont pas.
function sjTexteRecherche(r) {
  const morceaux = [];
  Object.keys(r || {}).forEach(function (k) {
    const v = r[k];
    if (typeof v === 'string' || typeof v === 'number' || typeof v === 'boolean') morceaux.push(String(v));
    else if (Array.isArray(v) && v.every(function (x) { return typeof x === 'string' || typeof x === 'number'; })) morceaux.push(v.join(','));
  });
  return morceaux.join(' ').toLowerCase();
}

function _regOccurrences(texte, q) {
  let n = 0, k = texte.indexOf(q);
  while (k !== -1) { n++; k = texte.indexOf(q, k + q.length); }
  return n;
}

function _regMin(v) { return v === null || v === undefined ? '' : String(v).toLowerCase(); }

// Score d'une fiche pour une requête déjà en minuscules ; 0 quand elle n'y figure pas.
function sjScoreRecherche(r, q) {
  const texte = sjTexteRecherche(r);
  if (!q || texte.indexOf(q) === -1) return 0;
  let s = 0;
  if (_regMin(r.ref).indexOf(q) !== -1) s += 10;
  const defini = (v) => v !== undefined && v !== null;
  const nom = defini(r.titre) ? r.titre : defini(r.obj) ? r.obj : r.nom;
  if (_regMin(nom).indexOf(q) !== -1) s += 8;
  if (_regMin(r.stat).indexOf(q) !== -1) s += 4;
  if (Array.isArray(r.tags) && r.tags.join(' ').toLowerCase().indexOf(q) !== -1) s += 5;
  return s + _regOccurrences(texte, q);
}

const _REG_SECTIONS = [
  { reg: 'ctr', libelle: 'Contrats', icone: '' },
  { reg: 'lit', libelle: 'Litiges', icone: '' },
  { reg: 'soc', libelle: 'Sociétés', icone: '🏢 ' },
  { reg: 'cons', libelle: 'Consultations', icone: '💬 ' },
];

// Par section permise par le filtre : les fiches de score positif, du plus fort au plus faible.
function sjResultatsRecherche(db, q, filtre) {
  return _REG_SECTIONS.filter(function (s) { return filtre === 'all' || filtre === s.reg; }).map(function (s) {
    const liste = [];
    (db[s.reg] || []).forEach(function (r, i) {
      if (!r) return;
      const score = sjScoreRecherche(r, q);
      if (score > 0) liste.push({ r: r, i: i, score: score });
    });
    liste.sort(function (a, b) { return b.score - a.score || a.i - b.i; });
    return { section: s, resultats: liste };
  }).filter(function (x) { return x.resultats.length; });
}

function _regEchRegex(q) { return q.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'); }

// Un fragment html`…` : chaque morceau échappé, chaque occurrence (littérale, sans casse) de la
// requête entourée.
function _regSurligner(texte, q) {
  texte = texte === null || texte === undefined ? '' : String(texte);
  if (!texte) return html`—`;
  if (!q) return html`${texte}`;
  const re = new RegExp(_regEchRegex(q), 'gi');
  let out = [], k = 0, m;
  while ((m = re.exec(texte)) !== null) {
    out.push(html`${texte.slice(k, m.index)}<mark class="srch-hl">${m[0]}</mark>`);
    k = m.index + m[0].length;
    if (!m[0].length) re.lastIndex++;
  }
  return html`${out}${texte.slice(k)}`;
}

// Les actions des lignes ne portent que des numéros : une référence importée n'entre jamais dans
// un texte d'action.
function _regLigneRecherche(reg, x, q) {
  let r = x.r, titre, sous, badge, extra = '', icone = '', action;
  if (reg === 'ctr') {
    titre = _regTexte(r.ref) + '  ' + _regTexte(r.titre);
    sous = _regTexte(r.type) + (r.partie ? ' · ' + r.partie : '') + (r.val ? ' · ' + sjMontantTexte(sjMontantLu(r.val)) : '');
    badge = sb(r.stat);
    const d = r.fin ? sjJours(r.fin) : NaN;
    if (d <= 7) extra = html`<span class="srch-echeance">⏰ ${d}j</span>`;
    action = "goPage('contrats')";
  } else if (reg === 'lit') {
    if (r.niv === 'Critique' || r.niv === 'Eleve') icone = html`<span class="srch-niveau-${r.niv === 'Critique' ? 'critique' : 'eleve'}">●</span>`;
    titre = _regTexte(r.ref) + '  ' + _regTexte(r.obj);
    sous = _regTexte(r.adv) + (r.jur ? ' · ' + r.jur : '') + (r.risque ? ' · ' + r.risque + ' €' : '');
    badge = rb(r.niv);
    action = "goPage('litiges');setTimeout(function(){openTimeline(" + x.i + ');},120)';
  } else if (reg === 'soc') {
    icone = '🏢';
    titre = _regTexte(r.nom);
    sous = _regTexte(r.forme) + (r.siren ? ' · SIREN: ' + r.siren : '') + ' · ' + _regTexte(r.pays);
    badge = sb(r.stat);
    action = 'loadVue360(' + x.i + ')';
  } else {
    icone = '💬';
    titre = _regTexte(r.ref) + '  ' + _regTexte(r.obj);
    sous = _regTexte(r.dem) + (r.date ? ' · ' + fmtDate(r.date) : '');
    badge = sb(r.stat);
    action = "goPage('consultations')";
  }
  return html`<div class="srch-row" role="option" tabindex="-1" data-onclick="${action}"><span class="srch-ico">${
    icone}</span><span><span class="srch-titre">${_regSurligner(titre, q)}</span><span class="srch-sous">${
    _regSurligner(sous, q)}</span></span><span class="srch-marques">${badge}${extra}</span></div>`;
}

const _REG_NBSP = '\u00a0';

function renderRecherche() {
  const zone = _regEl('srch-resultats');
  if (!zone) return;
  const q = _regRech.q;
  if (q.length < 2) {
    zone.innerHTML = '<p class="srch-vide">Saisissez au moins 2 caractères…</p>' +
      '<p class="srch-astuce">Astuce : appuyez sur <kbd>F</kbd> depuis n\'importe quelle page pour lancer une recherche</p>';
    return;
  }
  const sections = sjResultatsRecherche(DB, q, _regRech.filtre);
  if (!sections.length) {
    zone.innerHTML = html`<p class="srch-vide">Aucun résultat pour « <strong>${q}</strong> »</p><p class="srch-astuce">Essayez une référence, un nom ou un tag</p>`;
    return;
  }
  const total = sections.reduce(function (n, s) { return n + s.resultats.length; }, 0);
  const sep = _REG_NBSP + '·' + _REG_NBSP;
  zone.innerHTML = html`<div class="srch-resume"><span>${
    total} résultat${total > 1 ? 's' : ''} pour « ${q} »</span><span class="srch-aide">↑↓ naviguer${
    sep}Entrée ouvrir${sep}Échap effacer</span></div>${sections.map(function (s) {
    return html`<div class="search-group" data-srch-reg="${s.section.reg}"><div class="srch-entete"><span>${
      s.section.icone}${s.section.libelle}</span><span class="srch-compte">${s.resultats.length}</span></div>${
      s.resultats.slice(0, 8).map(function (x) { return _regLigneRecherche(s.section.reg, x, q); })}${
      s.resultats.length > 8 ? html`<div class="srch-plus">+${
        s.resultats.length - 8} autres résultats : affinez votre recherche</div>` : ''}</div>`;
  })}`;
}

function _regLancerAction(ligne) {
  const action = ligne && ligne.getAttribute('data-onclick');
  if (!action) return;
  try { sjExecuter(action); } catch (e) { console.warn('[Ordalis] action de recherche impossible :', e); }
}

function _regMarquerFocus() {
  const lignes = document.querySelectorAll('#srch-resultats .srch-row');
  Array.prototype.forEach.call(lignes, function (l, k) {
    const on = k === _regRech.focus;
    l.classList.toggle('srch-focus', on);
    l.setAttribute('aria-selected', on ? 'true' : 'false');
    l.style.outline = on ? '2px solid var(--gold)' : '';
    if (on) l.scrollIntoView({ block: 'nearest' });
  });
}

sjAuDemarrage(function () {
  const champ = _regEl('search-global');
  if (champ) {
    champ.addEventListener('input', function () {
      _regRech.q = champ.value.trim().toLowerCase();
      _regRech.focus = -1;
      renderRecherche();
    });
    champ.addEventListener('keydown', function (e) {
      const n = document.querySelectorAll('#srch-resultats .srch-row').length;
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        if (!n) return;
        if (e.key === 'ArrowDown') _regRech.focus = Math.min(n - 1, _regRech.focus + 1);
        else _regRech.focus = Math.max(0, _regRech.focus - 1);
        _regMarquerFocus();
      } else if (e.key === 'Enter') {
        if (_regRech.focus < 0) return;
        e.preventDefault();
        _regLancerAction(document.querySelectorAll('#srch-resultats .srch-row')[_regRech.focus]);
      } else if (e.key === 'Escape') {
        champ.value = '';
        _regRech.q = '';
        _regRech.focus = -1;
        renderRecherche();
      }
    });
  }
  const filtres = _regEl('srch-filtres');
  if (filtres) {
    filtres.addEventListener('click', function (e) {
      const b = e.target && e.target.closest ? e.target.closest('[data-srch]') : null;
      if (!b) return;
      Array.prototype.forEach.call(filtres.querySelectorAll('[data-srch]'), function (x) { x.classList.toggle('active', x === b); });
      _regRech.filtre = b.getAttribute('data-srch');
      _regRech.focus = -1;
      renderRecherche();
    });
  }
  const zone = _regEl('srch-resultats');
  if (zone) {
    zone.addEventListener('click', function (e) {
      const l = e.target && e.target.closest ? e.target.closest('.srch-row') : null;
      if (l) _regLancerAction(l);
    });
  }
  // F, avec ou sans touche de modification, hors des champs : la page Recherche, champ prêt.
  document.addEventListener('keydown', function (e) {
    if (e.key !== 'f' && e.key !== 'F') return;
    const a = document.activeElement;
    const tag = a && a.tagName;
    if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || (a && a.isContentEditable)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    goPage('recherche');
    // La section est visible dès goPage : le champ prend la main tout de suite, sans perdre
    // les lettres tapées juste après F.
    const c = _regEl('search-global');
    if (c) c.focus();
  });
  renderRecherche();
});
