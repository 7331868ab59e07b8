// recherche.js — la boîte de recherche de l'accueil (#recherche-globale) : les résultats de
// OrdalisFouille, regroupés par outil, dans #resultats-globaux. Ctrl ou ⌘+K y place le curseur, comme
// l'adresse Hub.html#recherche-globale. Ne publie rien. Attend : fouille.js. Chargé en defer.
(function (global) {
  'use strict';
  const doc = global.document;
  if (!doc) return;

  function dessiner(zone, requete, resultats) {
    if (!requete.trim()) { zone.replaceChildren(); return; }
    if (!resultats.length) {
      const p = doc.createElement('p');
      p.className = 'empty-state';
      p.textContent = 'Aucun résultat pour « ' + requete.trim() + ' ».';
      zone.replaceChildren(p);
      return;
    }
    const morceaux = [];
    let outil = null;
    let ul = null;
    for (const r of resultats) {
      if (r.outil !== outil) {
        outil = r.outil;
        const h = doc.createElement('h3');
        h.textContent = outil;
        ul = doc.createElement('ul');
        morceaux.push(h, ul);
      }
      const li = doc.createElement('li');
      const a = doc.createElement('a');
      a.href = r.lien;
      a.append(r.titre);
      if (r.detail) { const s = doc.createElement('small'); s.textContent = r.detail; a.append(s); }
      li.append(a);
      ul.append(li);
    }
    zone.replaceChildren(...morceaux);
  }

  function demarrer() {
    const champ = doc.getElementById('recherche-globale');
    const zone = doc.getElementById('resultats-globaux');
    if (!champ || !zone) return;
    const F = () => global.OrdalisFouille;
    let pret = false;
    let minuterie = null;
    function lancer() {
      if (!F()) return;
      if (!pret) { F().indexer(); pret = true; }
      dessiner(zone, champ.value, F().chercher(champ.value));
    }
    champ.addEventListener('focus', () => { if (F() && !pret) { F().indexer(); pret = true; } });
    champ.addEventListener('input', () => { clearTimeout(minuterie); minuterie = setTimeout(lancer, 120); });
    doc.addEventListener('keydown', ev => {
      if ((ev.ctrlKey || ev.metaKey) && !ev.altKey && !ev.shiftKey && ev.key.toLowerCase() === 'k') {
        ev.preventDefault();
        champ.focus();
        champ.select();
      }
    });
    // L'index se refait quand une table chargée à la demande arrive : on redessine alors.
    global.addEventListener('ordalis-fouille', () => { if (champ.value.trim()) lancer(); });
    function suivreAdresse() { if (global.location.hash === '#recherche-globale') champ.focus(); }
    global.addEventListener('hashchange', suivreAdresse);
    suivreAdresse();
  }
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', demarrer);
  else demarrer();
})(typeof window !== 'undefined' ? window : globalThis);
